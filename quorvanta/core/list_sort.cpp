/*
 * Compares two records by their instants, for use as the predicate of std::sort; equal keys give
 * false both ways, as that requires.
 */
#include "core/list_sort.h"

QString listSortName(ListSort sort) {
  switch (sort) {
    case ListSort::newest: return QStringLiteral("ListSort.newest");
    case ListSort::oldest: return QStringLiteral("ListSort.oldest");
    case ListSort::dueSoonest: return QStringLiteral("ListSort.dueSoonest");
  }
  return {};
}

bool sortsBefore(ListSort sort, std::optional<qint64> startedA, std::optional<qint64> dueA,
                 std::optional<qint64> startedB, std::optional<qint64> dueB) {
  if (sort == ListSort::dueSoonest) {
    if (dueA && dueB) return *dueA < *dueB;
    // A record with a due instant goes before one without.
    if (dueA || dueB) return dueA.has_value();
    // With neither due, the later start goes first; a missing start counts as -1.
    return startedA.value_or(-1) > startedB.value_or(-1);
  }
  if (!startedA || !startedB) return startedA.has_value() && !startedB.has_value();
  return sort == ListSort::newest ? *startedA > *startedB : *startedA < *startedB;
}
