#include "features/tasks/sort_menu_sheet.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

#include "core/async.h"
#include "l10n/l10n.h"

// The meeting feature's date reading and formatting (ICU), shared rather than written twice.
std::optional<QDateTime> parseIsoInstant(const QString& text);
QString formatLocalDate(const QDateTime& instant, const QString& pattern, const QString& localeName);

std::optional<QDateTime> parseInstant(const QString& text) { return parseIsoInstant(text); }

QString formatPattern(const QString& pattern, const QDateTime& local, const QString& localeName) {
  return formatLocalDate(local, pattern, localeName);
}

DueInfo taskDue(const QJsonObject& item, const QDateTime& now) {
  static const QRegularExpression datePattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
  const QJsonValue dueDate = item.value(QStringLiteral("due_date"));
  QDate date;
  if (dueDate.isString() && datePattern.match(dueDate.toString()).hasMatch())
    date = QDate::fromString(dueDate.toString(), QStringLiteral("yyyy-MM-dd"));
  const auto l10n = systemL10n();
  if (!date.isValid()) {
    const QJsonValue due = item.value(QStringLiteral("due"));
    if (due.isString() && !due.toString().trimmed().isEmpty())
      return {l10n->dueWithText(due.toString().trimmed()), false};
    return {};
  }
  // Calendar days, so that a 23- or 25-hour day still counts as one.
  const qint64 days = now.date().daysTo(date);
  DueInfo info;
  if (days == 0)
    info.label = l10n->dueToday();
  else if (days == 1)
    info.label = l10n->dueTomorrow();
  else
    info.label = l10n->dueWithText(
        formatPattern(date.year() == now.date().year() ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy"),
                      QDateTime(date, QTime(12, 0)), l10n->localeName));
  info.overdue = days < 0 && item.value(QStringLiteral("done")).toBool() != true;
  return info;
}

QList<QPair<ListSort, QString>> listSortLabels(const AppLocalizations& l10n) {
  return {{ListSort::newest, l10n.sortNewestFirst()},
          {ListSort::oldest, l10n.sortOldestFirst()},
          {ListSort::dueSoonest, l10n.sortDueSoonest()}};
}

namespace {

std::optional<qint64> instantOf(const QJsonObject& item, const char* key) {
  const QJsonValue value = item.value(QLatin1String(key));
  if (!value.isString()) return std::nullopt;
  const auto instant = parseInstant(value.toString());
  if (!instant) return std::nullopt;
  return instant->toMSecsSinceEpoch();
}

}  // namespace

QList<qsizetype> sortedPositions(const QList<QJsonObject>& items, ListSort sort) {
  QList<qsizetype> order(items.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&items, sort](qsizetype i, qsizetype j) {
    const QJsonObject &a = items[i], &b = items[j];
    const auto startA = instantOf(a, "started_at"), startB = instantOf(b, "started_at");
    if (sort == ListSort::dueSoonest) {
      const auto dueA = instantOf(a, "due_date"), dueB = instantOf(b, "due_date");
      if (dueA && dueB) return *dueA < *dueB;
      if (dueA || dueB) return bool(dueA);
      return startA.value_or(-1) > startB.value_or(-1);
    }
    if (!startA || !startB) return startA && !startB;
    return sort == ListSort::newest ? *startA > *startB : *startA < *startB;
  });
  return order;
}

QList<QJsonObject> sortItems(const QList<QJsonObject>& items, ListSort sort) {
  QList<QJsonObject> sorted;
  for (qsizetype i : sortedPositions(items, sort)) sorted << items[i];
  return sorted;
}

QCoro::Task<std::optional<ListSort>> openSortMenu(QWidget* anchor, ListSort current) {
  auto* menu = new QMenu(anchor);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto* group = new QActionGroup(menu);
  Completer<std::optional<ListSort>> chosen;
  for (const auto& [sort, label] : listSortLabels(*l10n(anchor))) {
    QAction* action = menu->addAction(label);
    action->setCheckable(true);
    action->setChecked(sort == current);
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, menu, [chosen, sort = sort] { chosen.complete(sort); });
  }
  QObject::connect(menu, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
  menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
  co_return co_await chosen;
}
