// Whether a widget can be seen. Usage: see on_view.h.

#include "ui/on_view.h"

#include <QEvent>

namespace ui {

OnView::OnView(QWidget* widget, std::function<void()> changed)
    : QObject(widget), _widget(widget), _changed(std::move(changed)) {
  _widget->installEventFilter(this);
  _watchWindow();
}

bool OnView::isOnView() const {
  const QWidget* top = _widget->window();
  // A widget in a minimised window can still count as visible, so the window's state is tested
  // too.
  return _widget->isVisible() && !(top->windowState() & Qt::WindowMinimized);
}

void OnView::_watchWindow() {
  QWidget* top = _widget->window();
  if (top == _window) return;
  // When the widget was its own window, its filter stays, or its later events would be missed.
  if (_window && _window != _widget) _window->removeEventFilter(this);
  _window = top;
  if (top != _widget) top->installEventFilter(this);
}

bool OnView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::WindowStateChange:
      // Follows a move to another window first, so that the callback already runs with the new
      // window watched.
      if (watched == _widget) _watchWindow();
      if (watched == _widget || watched == _window) _changed();
      break;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ui
