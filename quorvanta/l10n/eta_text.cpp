/*
 * Words an estimate in seconds from the system's catalogue.
 */
#include "l10n/eta_text.h"

#include <cmath>

#include "l10n/l10n.h"

std::optional<QString> etaLabel(std::optional<double> seconds) {
  if (!seconds) return std::nullopt;
  auto t = systemL10n();
  if (*seconds < 60) return t->readyUnderMinute();
  // Rounding up precedes the split into hours: 3541 s becomes 60 min, shown as 1 h.
  const int minutes = int(std::ceil(*seconds / 60));
  if (minutes < 60) return t->readyInAboutMin(minutes);
  const int hours = minutes / 60, rest = minutes % 60;
  return rest == 0 ? t->readyInAboutH(hours) : t->readyInAboutHM(hours, rest);
}
