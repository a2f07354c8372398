/*
 * Formats a moment's clock time through ICU, handing the moment's own zone to the formatter so
 * that the computer's zone plays no part.
 */
#include "features/settings/settings_dates.h"

#include <QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/timezone.h>

#include <memory>

#include "l10n/icu_text.h"

QString formatShortTime(const QDateTime& at, const QString& localeName) {
  std::unique_ptr<icu::DateFormat> formatter(
      icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu::Locale(localeName.toUtf8().constData())));
  if (!formatter) return {};
  const QByteArray zone = at.timeZone().id();
  // The formatter takes ownership of the zone object, so nothing here deletes it.
  formatter->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone.constData())));
  icu::UnicodeString out;
  formatter->format(UDate(at.toMSecsSinceEpoch()), out);
  return fromIcu(out);
}
