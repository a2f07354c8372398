/*
 * Passes a task's optional texts to the shared segment matcher, turning an absent one into an
 * empty JSON string.
 */
#include "features/teams/teams_links.h"

#include <QJsonValue>

#include "core/task_matching.h"

std::optional<qsizetype> taskSegment(const QStringList& segmentTexts, const std::optional<QString>& source,
                                     const std::optional<QString>& task) {
  return findTaskSegment(segmentTexts, QJsonValue(source.value_or(QString())), QJsonValue(task.value_or(QString())));
}
