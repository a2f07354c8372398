#pragma once
// What the team pages use of other features, each through one function here.

#include <QString>
#include <QStringList>

#include <optional>

// The index of the transcript segment (by the segments' texts) an action item came from: its
// quoted source words, else the words it shares with a segment; or none.
std::optional<qsizetype> taskSegment(const QStringList& segmentTexts, const std::optional<QString>& source,
                                     const std::optional<QString>& task);
