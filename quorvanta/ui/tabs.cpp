// Tabs. Usage: see tabs.h.

#include "ui/tabs.h"
#include "ui/metrics.h"

#include "ui/keyboard.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace m = ui::metrics;

namespace ui {

// Keeps a bar and a page stack in step through a shared index. The bar decides which tab is
// current; its change signal switches the stack first and then goes on to listeners, who already
// find the new page showing.
Tabs::Tabs(QWidget* parent) : QWidget(parent), _bar(new QTabBar), _pages(new QStackedWidget) {
  _bar->setExpanding(true);
  _bar->setDrawBase(false);
  _bar->setDocumentMode(true);
  _bar->setElideMode(Qt::ElideRight);
  _bar->setUsesScrollButtons(false);
  _bar->setCursor(Qt::PointingHandCursor);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(m::noMargins);
  layout->setSpacing(m::none);
  layout->addWidget(_bar);
  layout->addWidget(_pages, 1);
  connect(_bar, &QTabBar::currentChanged, this, [this](int index) {
    _pages->setCurrentIndex(index);
    emit currentChanged(index);
  });
}

int Tabs::addTab(QWidget* page, const QString& title) {
  // The page goes in before its tab: the first tab added becomes current at once, and the stack
  // must hold its page by then.
  _pages->addWidget(page);
  return _bar->addTab(literalText(title));
}

void Tabs::setTabText(int index, const QString& title) {
  // Compared in the form the bar holds, as literalText may change a title.
  if (_bar->tabText(index) != literalText(title)) _bar->setTabText(index, literalText(title));
}

int Tabs::count() const { return _bar->count(); }
int Tabs::currentIndex() const { return _bar->currentIndex(); }
void Tabs::setCurrentIndex(int index) { _bar->setCurrentIndex(index); }
QWidget* Tabs::page(int index) const { return _pages->widget(index); }

}  // namespace ui
