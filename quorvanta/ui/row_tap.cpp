// Taps on list rows, told from drags. Usage: see row_tap.h.

#include "ui/row_tap.h"

#include <QApplication>
#include <QMouseEvent>

namespace ui {

// A left press stores a row, a move too far marks it as dragged until the next press or release,
// and a left release checks both and forgets the press.
void RowTap::press(const QMouseEvent* event, const QModelIndex& index) {
  if (event->button() != Qt::LeftButton) return;
  // Held as a persistent index, so it follows its row when the model inserts or removes others
  // before the release.
  _pressed = index;
  _pressedAt = event->globalPosition();
  _dragged = false;
}

void RowTap::move(const QMouseEvent* event) {
  if (_pressed.isValid() && movedTooFar(event)) _dragged = true;
}

QModelIndex RowTap::release(const QMouseEvent* event, const QModelIndex& index) {
  if (event->button() != Qt::LeftButton) return {};
  // The distance is measured again because the release may lie far away with no move event before
  // it.
  const bool tapped = _pressed.isValid() && !_dragged && !movedTooFar(event) && index == _pressed;
  _pressed = QPersistentModelIndex();
  _dragged = false;
  return tapped ? index : QModelIndex();
}

bool RowTap::movedTooFar(const QMouseEvent* event) const {
  return (event->globalPosition() - _pressedAt).manhattanLength() >= QApplication::startDragDistance();
}

}  // namespace ui
