#pragma once
// Estimates of a meeting being processed: a live countdown and a progress fraction (the text of an
// estimate is etaLabel, l10n/eta_text.h).

#include <QDateTime>

#include <optional>

// The estimate less the time since it was received, never under 30 s.
double liveEtaSec(const QDateTime& receivedAt, double etaSec);
// Elapsed processing time over the expected time (15 s + a quarter of the duration, at least
// 20 s), capped at 0.95; 0 before processing started.
double processingProgress(int durationSec, double elapsedSec);
