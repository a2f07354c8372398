/*
 * Shows the list orders as a popup and turns its signals into one awaited answer: a triggered
 * entry completes it with its order, and the end of the hidden menu that owns the entries
 * completes it with none.
 */
#include "features/tasks/sort_menu_sheet.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

#include "core/async.h"
#include "l10n/l10n.h"
#include "ui/keyboard.h"
#include "ui/popup_menu.h"

QCoro::Task<std::optional<ListSort>> openSortMenu(QWidget* anchor, ListSort current) {
  auto* menu = new QMenu(anchor);  // holds the entries; they open in the window
  auto* group = new QActionGroup(menu);
  Completer<std::optional<ListSort>> chosen;
  for (const auto& [sort, label] : listSortLabels(*l10n(anchor))) {
    QAction* action = menu->addAction(ui::literalText(label));
    action->setCheckable(true);
    action->setChecked(sort == current);
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, menu, [chosen, sort = sort] { chosen.complete(sort); });
  }
  // Also runs after a choice, so the earlier completion has to be the one that counts.
  QObject::connect(menu, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
  QObject::connect(ui::popupMenu(anchor, menu->actions()), &QObject::destroyed, menu, &QObject::deleteLater);
  co_return co_await chosen;
}
