#include "api/models/processing_progress.h"

#include <algorithm>
#include <cmath>

#include "l10n/l10n.h"

double liveEtaSec(const QDateTime& receivedAt, double etaSec) {
  const double elapsed = receivedAt.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
  return std::max(30.0, etaSec - elapsed);
}

double processingProgress(int durationSec, double elapsedSec) {
  if (elapsedSec <= 0) return 0;
  const double expected = std::max(20.0, 15 + 0.25 * durationSec);
  return std::min(0.95, elapsedSec / expected);
}

std::optional<QString> etaLabel(std::optional<double> seconds) {
  if (!seconds) return std::nullopt;
  auto t = systemL10n();
  if (*seconds < 60) return t->readyUnderMinute();
  const int minutes = int(std::ceil(*seconds / 60));
  if (minutes < 60) return t->readyInAboutMin(minutes);
  const int hours = minutes / 60, rest = minutes % 60;
  return rest == 0 ? t->readyInAboutH(hours) : t->readyInAboutHM(hours, rest);
}
