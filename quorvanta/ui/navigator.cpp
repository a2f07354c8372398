#include "ui/navigator.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPointer>

#include "ui/press_watch.h"

void Page::finish() {
  if (markClosed()) emit closed();
}

bool Page::markClosed() { return !std::exchange(_closed, true); }

void Page::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (_firstFocus && _firstFocus->isVisibleTo(this) && _firstFocus->isEnabled()) _firstFocus->setFocus(event->reason());
}

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {
  // From the first click on: the page that a click closes does not pass its double click on.
  ui::PressWatch::install();
}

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
  // Closed before anyone listened: it is never shown, and goes as a closed page goes.
  if (page->isClosed()) {
    page->hide();
    page->deleteLater();
    return;
  }
  if (QWidget* covered = currentWidget()) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && covered->isAncestorOf(focus)) _resume.insert(covered, focus);
  }
  connect(page, &Page::closed, this, [this, page] { remove(page); });
  addWidget(page);
  setCurrentWidget(page);
  page->setFocus();
}

QCoro::Task<> Navigator::push(Page* page) {
  Completer<bool> closed;
  if (page->isClosed()) closed.complete(true);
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
  QWidget* focus = QApplication::focusWidget();
  const bool hadFocus = focus && (focus == page || page->isAncestorOf(focus));
  const bool shown = currentWidget() == page;
  _resume.remove(page);
  removeWidget(page);
  page->hide();
  page->deleteLater();
  if (count() == 0) return;
  setCurrentIndex(count() - 1);
  // The second click of a double click whose first closed the page was aimed at that page, not at
  // what now lies under the pointer (Finish, then Record on the page below).
  if (shown) ui::PressWatch::replaced(this);
  // The keyboard comes back to the control it left on the page now shown (the row that was
  // opened), not to whatever follows the closed page in the focus chain.
  const QPointer<QWidget> resume = _resume.take(currentWidget());
  if (hadFocus && resume && resume->isVisible() && resume->isEnabled()) resume->setFocus(Qt::OtherFocusReason);
}
