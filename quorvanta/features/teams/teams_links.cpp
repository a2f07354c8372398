#include "features/teams/teams_links.h"

// The meeting feature's matching of an action item to its transcript segment.
std::optional<qsizetype> findTaskSegment(const QJsonArray& segments, const QJsonValue& quote, const QJsonValue& task);

std::optional<qsizetype> taskSegment(const QJsonArray& segments, const QJsonValue& source, const QJsonValue& task) {
  return findTaskSegment(segments, source, task);
}
