/*
 * Plain arithmetic on seconds; liveEtaSec also reads the current clock, so its result changes from
 * call to call.
 */
#include "api/models/processing_progress.h"

#include <algorithm>
#include <cmath>

double liveEtaSec(const QDateTime& receivedAt, double etaSec) {
  const double elapsed = receivedAt.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
  return std::max(30.0, etaSec - elapsed);
}

double processingProgress(int durationSec, double elapsedSec) {
  if (elapsedSec <= 0) return 0;
  // A 600 s meeting expects 165 s; the 20 s floor applies to durations under 20 s.
  const double expected = std::max(20.0, 15 + 0.25 * durationSec);
  return std::min(0.95, elapsedSec / expected);
}
