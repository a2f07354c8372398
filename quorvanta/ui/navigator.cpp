#include "ui/navigator.h"

#include <QPointer>

void Page::finish() {
  if (markClosed()) emit closed();
}

bool Page::markClosed() { return !std::exchange(_closed, true); }

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {}

Navigator* Navigator::of(const QWidget* widget) {
  for (QWidget* w = const_cast<QWidget*>(widget); w; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(w)) return navigator;
  }
  return nullptr;
}

void Navigator::setRoot(QWidget* page) {
  if (QWidget* old = count() > 0 ? widget(0) : nullptr) {
    removeWidget(old);
    old->deleteLater();
  }
  insertWidget(0, page);
  if (count() == 1) setCurrentWidget(page);
}

void Navigator::showPage(Page* page) {
  connect(page, &Page::closed, this, [this, page] { remove(page); });
  addWidget(page);
  setCurrentWidget(page);
  page->setFocus();
}

QCoro::Task<> Navigator::push(Page* page) {
  Completer<bool> closed;
  connect(page, &Page::closed, this, [closed] { closed.complete(true); });
  connect(page, &QObject::destroyed, this, [closed] { closed.complete(false); });
  showPage(page);
  co_await closed;
}

bool Navigator::pop() {
  if (count() <= 1) return false;
  auto* top = qobject_cast<Page*>(widget(count() - 1));
  if (!top) return false;
  top->dismiss();
  return true;
}

void Navigator::remove(Page* page) {
  removeWidget(page);
  page->hide();
  page->deleteLater();
  if (count() > 0) setCurrentIndex(count() - 1);
}
