/*
 * Builds a bare page: an app bar held at the top by the stretch below it, its back button given
 * the page and the title.
 */
#include "ui/placeholder_page.h"
#include "ui/metrics.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include "ui/app_bar.h"
#include "ui/navigator.h"

namespace m = ui::metrics;

namespace ui {

Page* placeholderPage(const QString& title) {
  auto* page = new Page;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(m::noMargins);
  auto* bar = new AppBar(title);
  column->addWidget(bar);
  column->addStretch();
  bar->setBack(page, title);
  return page;
}

}  // namespace ui
