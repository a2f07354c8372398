#include "features/tasks/sort_menu_sheet.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

#include "core/async.h"
#include "l10n/l10n.h"
#include "ui/keyboard.h"

QCoro::Task<std::optional<ListSort>> openSortMenu(QWidget* anchor, ListSort current) {
  auto* menu = new QMenu(anchor);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  auto* group = new QActionGroup(menu);
  Completer<std::optional<ListSort>> chosen;
  for (const auto& [sort, label] : listSortLabels(*l10n(anchor))) {
    QAction* action = menu->addAction(ui::literalText(label));
    action->setCheckable(true);
    action->setChecked(sort == current);
    group->addAction(action);
    QObject::connect(action, &QAction::triggered, menu, [chosen, sort = sort] { chosen.complete(sort); });
  }
  QObject::connect(menu, &QObject::destroyed, [chosen] { chosen.complete(std::nullopt); });
  menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
  co_return co_await chosen;
}
