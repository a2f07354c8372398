#include "ui/placeholder_page.h"

#include <QAbstractButton>
#include <QVBoxLayout>

#include "ui/app_bar.h"
#include "ui/navigator.h"

namespace ui {

Page* placeholderPage(const QString& title) {
  auto* page = new Page;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  auto* bar = new AppBar(title);
  column->addWidget(bar);
  column->addStretch();
  bar->setBack(page, title);
  return page;
}

}  // namespace ui
