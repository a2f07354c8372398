#pragma once
// The three orders of a list of records with a start and a due instant, and the one sort routine
// that the self space and the task list share. Their labels are texts (l10n/due_dates.h).

#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "core/instants.h"

// The list orders, in menu order.
enum class ListSort { newest, oldest, dueSoonest };

// "ListSort.newest", "ListSort.oldest", "ListSort.dueSoonest".
QString listSortName(ListSort sort);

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
