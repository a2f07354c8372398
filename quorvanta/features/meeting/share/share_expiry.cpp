/*
 * Formats a link's expiry as day and short month, without a year; the date follows the given
 * locale and the sentence the system's, so their languages can differ.
 */
#include "features/meeting/share/share_expiry.h"

#include "l10n/l10n.h"
#include "l10n/locale_format.h"

QString shareExpiryLabel(const QJsonValue& expiresAt, const QString& localeName) {
  const auto l10n = systemL10n();
  const auto date =
      expiresAt.isString() ? formatLocalDate(expiresAt.toString(), QStringLiteral("d MMM"), localeName) : std::nullopt;
  return date ? l10n->linkExpires(*date) : l10n->linkNeverExpires();
}
