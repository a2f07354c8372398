#pragma once
// What the team pages use of other features, each through one function here.

#include <QJsonArray>
#include <QJsonValue>

#include <optional>

// The index of the transcript segment an action item came from (its quoted source words, else
// the words it shares with a segment), or none.
std::optional<qsizetype> taskSegment(const QJsonArray& segments, const QJsonValue& source, const QJsonValue& task);
