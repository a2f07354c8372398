#pragma once
// The text of a processing estimate.

#include <QString>

#include <optional>

// "Ready in under a minute", "…about N min", "…about N h", "…about N h M min"; none for none.
std::optional<QString> etaLabel(std::optional<double> seconds);
