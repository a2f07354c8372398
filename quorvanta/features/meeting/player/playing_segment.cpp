/*
 * Returns at the first segment holding t, so of overlapping ones the lower index wins; failing
 * that, the highest index already started.
 */
#include "features/meeting/player/playing_segment.h"

std::optional<qsizetype> segmentForPosition(const QList<qv::Segment>& segments, double t) {
  std::optional<qsizetype> lastStarted;
  for (qsizetype i = 0; i < segments.size(); ++i) {
    const double start = segments[i].start.value_or(0);
    const double end = segments[i].end.value_or(start);
    if (start <= t && t < end) return i;
    if (start <= t) lastStarted = i;
  }
  return lastStarted;
}
