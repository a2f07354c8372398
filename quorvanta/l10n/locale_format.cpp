#include "l10n/locale_format.h"

#include <QRegularExpression>

#include <unicode/numfmt.h>

#include <memory>

#include "l10n/due_dates.h"
#include "l10n/icu_text.h"

namespace {

icu::Locale icuLocale(const QString& localeName) { return icu::Locale(localeName.toLatin1().constData()); }

}  // namespace

std::optional<QDateTime> parseIsoInstant(const QString& text) {
  // Qt reads at most milliseconds; longer fractions (microseconds from the service) are cut to
  // three digits first, as a fraction only ever adds less than a second.
  static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
  QString iso = text.trimmed();
  iso.replace(longFraction, QStringLiteral("\\1"));
  const QDateTime instant = QDateTime::fromString(iso, Qt::ISODateWithMs);
  if (!instant.isValid()) return std::nullopt;
  return instant;
}

QString formatLocalDate(const QDateTime& instant, const QString& pattern, const QString& localeName) {
  // Qt converts to local time (following the process's current time zone).
  return formatDatePattern(pattern, instant.toLocalTime(), localeName);
}

std::optional<QString> formatLocalDate(const QString& isoText, const QString& pattern, const QString& localeName) {
  const auto instant = parseIsoInstant(isoText);
  if (!instant) return std::nullopt;
  return formatLocalDate(*instant, pattern, localeName);
}

QString groupedNumber(qint64 value, const QString& localeName) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createInstance(icuLocale(localeName), status));
  if (U_FAILURE(status) || !format) return QString::number(value);
  format->setGroupingUsed(true);
  icu::UnicodeString out;
  format->format(int64_t(value), out);
  return fromIcu(out);
}
