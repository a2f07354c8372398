#include "ui/navigator.h"

#include <QPointer>

void Page::finish(QVariant result) {
  if (!markClosed()) return;
  emit finished(std::move(result));
  emit closed();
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

QCoro::Task<QVariant> Navigator::push(Page* page) {
  Completer<QVariant> done;
  connect(page, &Page::finished, this, [done](const QVariant& result) { done.complete(result); });
  connect(page, &QObject::destroyed, this, [done] { done.complete(QVariant()); });
  showPage(page);
  co_return co_await done;
}

bool Navigator::pop() {
  if (count() <= 1) return false;
  auto* top = qobject_cast<Page*>(widget(count() - 1));
  if (!top) return false;
  top->dismiss();
  return true;
}

bool Navigator::pop(QVariant result) {
  if (count() <= 1) return false;
  auto* top = qobject_cast<Page*>(widget(count() - 1));
  if (!top) return false;
  top->finish(std::move(result));
  return true;
}

void Navigator::remove(Page* page) {
  removeWidget(page);
  page->hide();
  page->deleteLater();
  if (count() > 0) setCurrentIndex(count() - 1);
}
