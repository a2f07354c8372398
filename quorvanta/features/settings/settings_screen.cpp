#include "features/settings/settings_screen.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/navigator.h"

QCoro::Task<> openSettingsScreen(Navigator* navigator) {
  // Until the screen is built: a page with its title.
  auto* page = new Page;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  auto* bar = new ui::AppBar(l10n(navigator)->menuSettings());
  column->addWidget(bar);
  column->addStretch();
  QObject::connect(bar->setLeading(ui::Icon::ArrowBack, QString()), &QAbstractButton::clicked, page,
                   [page] { page->finish(); });
  co_await navigator->push(page);
}
