// Clicks that were made on what was there before. Usage: see press_watch.h.

#include "ui/press_watch.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>


namespace ui {

PressWatch* PressWatch::instance() {
  static QPointer<PressWatch> watch;
  if (!watch && qApp) {
    watch = new PressWatch(qApp);
    qApp->installEventFilter(watch);
  }
  return watch;
}

void PressWatch::install() { instance(); }

void PressWatch::replaced(QWidget* area) {
  PressWatch* watch = instance();
  if (!watch || !watch->_lastPress) return;
  std::erase_if(watch->_areas, [area](const Area& a) { return !a.widget || a.widget == area; });
  watch->_areas.push_back({area, *watch->_lastPress});
}

bool PressWatch::continuesReplaced(QWidget* target, quint64 at) {
  const quint64 interval = quint64(QApplication::doubleClickInterval());
  // A sequence that has ended holds nothing back any more.
  std::erase_if(_areas,
                [at, interval](const Area& a) { return !a.widget || (at >= a.before && at - a.before > interval); });
  bool continues = false;
  for (Area& area : _areas) {
    if (at < area.before || (area.widget != target && !area.widget->isAncestorOf(target))) continue;
    // A third click of the same sequence is held back too.
    area.before = at;
    continues = true;
  }
  return continues;
}

bool PressWatch::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease &&
      type != QEvent::MouseMove)
    return false;
  if (!event->spontaneous()) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  if (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) {
    if (!_holding) return false;
    if (type == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton) _holding = false;
    return true;
  }
  // The press is met at its window, before the widget under it takes the keyboard; a press sent
  // to a widget directly is met there.
  QWidget* target = nullptr;
  if (watched->isWidgetType()) {
    target = static_cast<QWidget*>(watched);
  } else if (auto* window = qobject_cast<QWindow*>(watched)) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowHandle() != window) continue;
      target = top->childAt(mouse->position().toPoint());
      if (!target) target = top;
      break;
    }
  }
  if (!target) return false;
  const quint64 at = mouse->timestamp();
  _lastPress = at;
  if (!continuesReplaced(target, at)) return false;
  _holding = true;
  return true;
}

}  // namespace ui
