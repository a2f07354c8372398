#include "l10n/locale_format.h"

#include <QRegularExpression>

#include <unicode/datefmt.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

icu::UnicodeString toIcu(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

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
  // Qt converts to local time (following the process's current time zone); ICU only writes the
  // wall-clock time, which it is given as if it were UTC.
  const QDateTime local = instant.toLocalTime();
  const QDateTime wallClock(local.date(), local.time(), Qt::UTC);
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat format(toIcu(pattern), icuLocale(localeName), status);
  if (U_FAILURE(status)) return local.toString(pattern);
  format.setTimeZone(*icu::TimeZone::getGMT());
  icu::UnicodeString out;
  format.format(UDate(wallClock.toMSecsSinceEpoch()), out);
  return fromIcu(out);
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
