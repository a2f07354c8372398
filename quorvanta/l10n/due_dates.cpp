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

QList<QPair<ListSort, QString>> listSortLabels(const AppLocalizations& l10n) {
  return {{ListSort::newest, l10n.sortNewestFirst()},
          {ListSort::oldest, l10n.sortOldestFirst()},
          {ListSort::dueSoonest, l10n.sortDueSoonest()}};
}
