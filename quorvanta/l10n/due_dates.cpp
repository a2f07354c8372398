#include "l10n/due_dates.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

#include "l10n/bidi_text.h"
#include "l10n/icu_text.h"
#include "l10n/l10n.h"

namespace {

// Whether ICU has date texts for the locale's language.
bool hasDateData(const icu::Locale& locale) {
  static const QSet<QString> languages = [] {
    QSet<QString> set;
    int32_t count = 0;
    const icu::Locale* available = icu::DateFormat::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) set.insert(QString::fromLatin1(available[i].getLanguage()));
    return set;
  }();
  return languages.contains(QString::fromLatin1(locale.getLanguage()));
}

// A formatter for the pattern in the locale, set to a zone without offsets; none when ICU has no
// date data for the locale. Made once per pattern and locale on each thread (a formatter is not
// safe to share between threads), then reused: making one costs far more than formatting.
icu::SimpleDateFormat* formatter(const QString& pattern, const QString& localeName) {
  thread_local QHash<QString, std::shared_ptr<icu::SimpleDateFormat>> made;
  const QString key = pattern + QLatin1Char('\n') + localeName;
  if (const auto found = made.constFind(key); found != made.constEnd()) return found->get();
  std::shared_ptr<icu::SimpleDateFormat> format;
  const icu::Locale locale(localeName.toLatin1().constData());
  if (hasDateData(locale)) {
    UErrorCode status = U_ZERO_ERROR;
    format = std::make_shared<icu::SimpleDateFormat>(toIcu(pattern), locale, status);
    if (U_FAILURE(status))
      format.reset();
    else
      format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
  }
  made.insert(key, format);
  return format.get();
}

// The day that `words` write in a CLDR date pattern of the locale, whole and strictly; a field the
// pattern lacks (the year of "d MMM") is `base`'s.
std::optional<QDate> parseDay(const QString& words, const QString& pattern, const QString& localeName,
                              const QDate& base) {
  icu::SimpleDateFormat* format = formatter(pattern, localeName);
  if (!format) return std::nullopt;
  format->setLenient(false);
  UErrorCode status = U_ZERO_ERROR;
  // The calendar starts on the base day (in the formatter's zone without offsets), so that the
  // fields the text does not give keep its values.
  std::unique_ptr<icu::Calendar> calendar(format->getCalendar()->clone());
  if (!calendar) return std::nullopt;
  calendar->setTime(UDate(QDateTime(base, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()), status);
  const icu::UnicodeString text = toIcu(words);
  icu::ParsePosition position(0);
  format->parse(text, *calendar, position);
  if (position.getErrorIndex() >= 0 || position.getIndex() != text.length()) return std::nullopt;
  const UDate when = calendar->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  return QDateTime::fromMSecsSinceEpoch(qint64(when), Qt::UTC).date();
}

// The first day from `today` on (today included) with the month and day of `monthDay`; 29 Feb is
// the next one of a leap year.
QDate nextDay(const QDate& monthDay, const QDate& today) {
  // Leap years are at most eight years apart.
  for (int year = today.year(); year <= today.year() + 8; ++year)
    if (const QDate day(year, monthDay.month(), monthDay.day()); day.isValid() && day >= today) return day;
  return {};
}

// A day as due labels show it, in the locale's date forms.
QString dayText(const QDate& day, const QDate& today, const QString& localeName) {
  return formatDatePattern(day.year() == today.year() ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy"),
                           QDateTime(day, QTime(12, 0)), localeName);
}

}  // namespace

std::optional<QDate> dueDayFromWords(const QString& words, const QDate& today) {
  const QString text = words.trimmed();
  if (text.isEmpty()) return std::nullopt;
  static const QRegularExpression isoDay(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
  if (const QRegularExpressionMatch match = isoDay.match(text); match.hasMatch()) {
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    return day.isValid() ? std::optional<QDate>(day) : std::nullopt;
  }
  // The forms dueDayText writes, in the language labels are shown in, then in English.
  QStringList locales{systemL10n()->localeName};
  if (locales.first() != QLatin1String("en")) locales << QStringLiteral("en");
  // A day without its year is the next such day: read against a leap year, so that 29 Feb is one.
  const QDate leapYear(2000, 1, 1);
  for (const QString& locale : locales) {
    if (const std::optional<QDate> day = parseDay(text, QStringLiteral("d MMM yyyy"), locale, today)) return day;
    if (const std::optional<QDate> monthDay = parseDay(text, QStringLiteral("d MMM"), locale, leapYear))
      return nextDay(*monthDay, today);
  }
  return std::nullopt;
}

std::optional<QDate> dueDay(const std::optional<QString>& dueDate, const std::optional<QString>& due,
                            const QDate& today) {
  static const QRegularExpression datePattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  if (dueDate && datePattern.match(*dueDate).hasMatch())
    if (const QDate date = QDate::fromString(*dueDate, QStringLiteral("yyyy-MM-dd")); date.isValid()) return date;
  if (due) return dueDayFromWords(*due, today);
  return std::nullopt;
}

QString dueDayText(const QDate& day, const QDate& today) {
  // Without its year only when it reads back as the same day: from today to the end of the year.
  const bool thisYearAhead = day.year() == today.year() && day >= today;
  return formatDatePattern(thisYearAhead ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy"),
                           QDateTime(day, QTime(12, 0)), systemL10n()->localeName);
}

std::optional<QString> sharedDueText(const std::optional<QString>& dueDate, const std::optional<QString>& due,
                                     const QDate& today, const AppLocalizations& l10n) {
  if (const std::optional<QDate> day = dueDay(dueDate, due, today)) return dayText(*day, today, l10n.localeName);
  if (due && !due->trimmed().isEmpty()) return due->trimmed();
  return std::nullopt;
}

QString formatDatePattern(const QString& pattern, const QDateTime& local, const QString& localeName) {
  icu::SimpleDateFormat* format = formatter(pattern, localeName);
  if (!format) format = formatter(pattern, QStringLiteral("en"));
  if (!format) return local.toString(Qt::ISODate);
  // The local wall-clock fields, formatted as a time of a zone without offsets, so that ICU shows
  // exactly the date and time that Qt computed.
  const QDateTime wall(local.date(), local.time(), Qt::UTC);
  icu::UnicodeString out;
  format->format(UDate(wall.toMSecsSinceEpoch()), out);
  return fromIcu(out);
}

QString fmtDay(const QString& pattern, const QDate& date) {
  return formatDatePattern(pattern, QDateTime(date, QTime(12, 0)), systemL10n()->localeName);
}

DueInfo taskDue(const std::optional<QString>& dueDate, const std::optional<QString>& due, bool done,
                const QDateTime& now) {
  return taskDue(dueDate, due, done, now, *systemL10n());
}

DueInfo taskDue(const std::optional<QString>& dueDate, const std::optional<QString>& due, bool done,
                const QDateTime& now, const AppLocalizations& l10n) {
  const QDate today = now.date();
  const std::optional<QDate> day = dueDay(dueDate, due, today);
  if (!day) {
    if (due && !due->trimmed().isEmpty()) return {l10n.dueWithText(isolate(due->trimmed())), false};
    return {};
  }
  // Calendar days: a day that is 23 or 25 hours long still counts as one.
  const qint64 days = today.daysTo(*day);
  DueInfo info;
  if (days == 0)
    info.label = l10n.dueToday();
  else if (days == 1)
    info.label = l10n.dueTomorrow();
  else
    info.label = l10n.dueWithText(dayText(*day, today, l10n.localeName));
  info.overdue = days < 0 && !done;
  return info;
}

QList<QPair<ListSort, QString>> listSortLabels(const AppLocalizations& l10n) {
  return {{ListSort::newest, l10n.sortNewestFirst()},
          {ListSort::oldest, l10n.sortOldestFirst()},
          {ListSort::dueSoonest, l10n.sortDueSoonest()}};
}
