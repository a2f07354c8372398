#include "features/settings/settings_dates.h"

#include <QTimeZone>

#include <unicode/datefmt.h>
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

QString format(icu::DateFormat& formatter, const QDateTime& at) {
  const QByteArray zone = at.timeZone().id();
  formatter.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())));
  icu::UnicodeString out;
  formatter.format(UDate(at.toMSecsSinceEpoch()), out);
  return fromIcu(out);
}

}  // namespace

QString formatDatePattern(const QDateTime& at, const QString& pattern, const QString& localeName) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(toIcu(pattern), icu::Locale(localeName.toUtf8().constData()), status);
  if (U_FAILURE(status)) return {};
  return format(formatter, at);
}

QString formatShortTime(const QDateTime& at, const QString& localeName) {
  std::unique_ptr<icu::DateFormat> formatter(
      icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(localeName.toUtf8().constData())));
  if (!formatter) return {};
  return format(*formatter, at);
}
