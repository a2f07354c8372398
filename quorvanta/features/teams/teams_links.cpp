#include "features/teams/teams_links.h"

#include "core/task_matching.h"

std::optional<qsizetype> taskSegment(const QJsonArray& segments, const QJsonValue& source, const QJsonValue& task) {
  return findTaskSegment(segments, source, task);
}
