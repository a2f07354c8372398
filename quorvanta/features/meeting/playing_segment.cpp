/*
 * Scans the JSON segments in list order for the one holding t; a segment whose end falls back to
 * its start has no length, so it can only be the last-started result.
 */
#include "features/meeting/playing_segment.h"

#include <QJsonObject>

#include "core/json_util.h"

std::optional<qsizetype> segmentForPosition(const QJsonArray& segments, double t) {
  std::optional<qsizetype> lastStarted;
  for (qsizetype i = 0; i < segments.size(); ++i) {
    const QJsonObject segment = segments.at(i).toObject();
    const double start = jsonReal(segment.value(QStringLiteral("start")));
    const double end = jsonReal(segment.value(QStringLiteral("end")), start);
    if (start <= t && t < end) return i;
    if (start <= t) lastStarted = i;
  }
  return lastStarted;
}
