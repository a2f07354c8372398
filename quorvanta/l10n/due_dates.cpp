#include "l10n/due_dates.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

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

}  // namespace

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
  static const QRegularExpression datePattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  QDate date;
  if (dueDate && datePattern.match(*dueDate).hasMatch())
    date = QDate::fromString(*dueDate, QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid()) {
    if (due && !due->trimmed().isEmpty()) return {systemL10n()->dueWithText(isolate(due->trimmed())), false};
    return {};
  }
  const QDate today = now.date();
  // Calendar days: a day that is 23 or 25 hours long still counts as one.
  const qint64 days = today.daysTo(date);
  const auto l10n = systemL10n();
  DueInfo info;
  if (days == 0)
    info.label = l10n->dueToday();
  else if (days == 1)
    info.label = l10n->dueTomorrow();
  else
    info.label = l10n->dueWithText(
        fmtDay(date.year() == today.year() ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy"), date));
  info.overdue = days < 0 && !done;
  return info;
}

std::optional<QDateTime> parseInstant(const QString& text) {
  static const QRegularExpression iso(QStringLiteral(
      "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
      "(?:[ T](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?( ?[zZ]| ?([-+])(\\d\\d)(?::?(\\d\\d))?)?)?$"));
  const auto m = iso.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  if (!date.isValid()) return std::nullopt;
  const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
  const int ms = m.captured(7).isEmpty() ? 0 : m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
  if (hour > 24 || minute > 59 || second > 59) return std::nullopt;
  QDateTime result;
  const QTime time = hour == 24 ? QTime(0, 0) : QTime(hour, minute, second, ms);
  const QDate day = hour == 24 ? date.addDays(1) : date;
  if (hour == 24 && (minute || second || ms)) return std::nullopt;
  if (m.captured(8).isEmpty()) {
    result = QDateTime(day, time);  // local time
  } else {
    int offset = 0;
    if (!m.captured(9).isEmpty()) {
      offset = m.captured(10).toInt() * 3600 + m.captured(11).toInt() * 60;
      if (m.captured(9) == QLatin1String("-")) offset = -offset;
    }
    result = QDateTime(day, time, QTimeZone(offset));
  }
  if (!result.isValid()) return std::nullopt;
  return result;
}

std::optional<qint64> instantMs(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const auto instant = parseInstant(*text);
  if (!instant) return std::nullopt;
  return instant->toMSecsSinceEpoch();
}

QString listSortName(ListSort sort) {
  switch (sort) {
    case ListSort::newest: return QStringLiteral("ListSort.newest");
    case ListSort::oldest: return QStringLiteral("ListSort.oldest");
    case ListSort::dueSoonest: return QStringLiteral("ListSort.dueSoonest");
  }
  return {};
}

QList<QPair<ListSort, QString>> listSortLabels(const AppLocalizations& l10n) {
  return {{ListSort::newest, l10n.sortNewestFirst()},
          {ListSort::oldest, l10n.sortOldestFirst()},
          {ListSort::dueSoonest, l10n.sortDueSoonest()}};
}

bool sortsBefore(ListSort sort, std::optional<qint64> startedA, std::optional<qint64> dueA,
                 std::optional<qint64> startedB, std::optional<qint64> dueB) {
  if (sort == ListSort::dueSoonest) {
    if (dueA && dueB) return *dueA < *dueB;
    if (dueA || dueB) return dueA.has_value();
    return startedA.value_or(-1) > startedB.value_or(-1);
  }
  if (!startedA || !startedB) return startedA.has_value() && !startedB.has_value();
  return sort == ListSort::newest ? *startedA > *startedB : *startedA < *startedB;
}
