#pragma once
// Due-date labels of to-dos and tasks, the three list orders and the one sort routine that the
// self space and the task list share, and the date formatting they need. No widgets, no service,
// no preferences: the callers hand in the fields of their records.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>

class AppLocalizations;

// The label under a to-do or task and whether it is overdue.
struct DueInfo {
  std::optional<QString> label;
  bool overdue = false;
};

// The due label of a to-do or task (its due date as yyyy-MM-dd, else its due day in free words) as
// seen at the local date-time `now`; overdue only when it is not done. Texts in the system's
// languages. Days are counted in calendar days.
DueInfo taskDue(const std::optional<QString>& dueDate, const std::optional<QString>& due, bool done,
                const QDateTime& now);

// The date formatted with a CLDR date pattern ("d MMM") in the locale of the system's catalogue;
// a locale without date data falls back to English.
QString fmtDay(const QString& pattern, const QDate& date);

// A local date-time formatted with a CLDR pattern ("EEE d MMM, h:mm a") in a catalogue locale name
// ("de", "zh_Hant_TW"), falling back to English for a locale without date data.
QString formatDatePattern(const QString& pattern, const QDateTime& local, const QString& localeName);

// An ISO-8601 instant read leniently: a date alone, "T" or a blank before the time, seconds and
// fractions optional, "Z" or an offset; no zone means local time. None when it does not parse.
std::optional<QDateTime> parseInstant(const QString& text);
// The instant as whole milliseconds since the epoch.
std::optional<qint64> instantMs(const std::optional<QString>& text);

// The list orders, in menu order.
enum class ListSort { newest, oldest, dueSoonest };

// "ListSort.newest", "ListSort.oldest", "ListSort.dueSoonest".
QString listSortName(ListSort sort);

// The sort menu: each order with its label from the screen's catalogue, in menu order.
QList<QPair<ListSort, QString>> listSortLabels(const AppLocalizations& l10n);

// Whether `a` goes before `b` under `sort`, given their start and due instants (ms).
bool sortsBefore(ListSort sort, std::optional<qint64> startedA, std::optional<qint64> dueA,
                 std::optional<qint64> startedB, std::optional<qint64> dueB);

// A sorted copy of `items`; the getters give a record's start and due instant texts. Records that
// compare equal keep no defined order.
template <typename T>
QList<T> sortItems(const QList<T>& items, ListSort sort,
                   const std::function<std::optional<QString>(const T&)>& startedOf,
                   const std::function<std::optional<QString>(const T&)>& dueOf) {
  // Each record's instants are read once, not at every comparison.
  QList<std::pair<std::optional<qint64>, std::optional<qint64>>> keys;
  keys.reserve(items.size());
  for (const T& item : items) keys.append({instantMs(startedOf(item)), instantMs(dueOf(item))});
  QList<qsizetype> order(items.size());
  for (qsizetype i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](qsizetype i, qsizetype j) {
    return sortsBefore(sort, keys[i].first, keys[i].second, keys[j].first, keys[j].second);
  });
  QList<T> sorted;
  sorted.reserve(items.size());
  for (qsizetype i : order) sorted.append(items[i]);
  return sorted;
}
