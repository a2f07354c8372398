// Taps on list rows, told from drags. Usage: see row_tap.h.

#include "ui/row_tap.h"

#include <QApplication>
#include <QMouseEvent>

namespace ui {

void RowTap::press(const QMouseEvent* event, const QModelIndex& index) {
  if (event->button() != Qt::LeftButton) return;
  m_pressed = index;
  m_pressedAt = event->globalPosition();
  m_dragged = false;
}

void RowTap::move(const QMouseEvent* event) {
  if (m_pressed.isValid() && movedTooFar(event)) m_dragged = true;
}

QModelIndex RowTap::release(const QMouseEvent* event, const QModelIndex& index) {
  if (event->button() != Qt::LeftButton) return {};
  const bool tapped = m_pressed.isValid() && !m_dragged && !movedTooFar(event) && index == m_pressed;
  m_pressed = QPersistentModelIndex();
  m_dragged = false;
  return tapped ? index : QModelIndex();
}

bool RowTap::movedTooFar(const QMouseEvent* event) const {
  return (event->globalPosition() - m_pressedAt).manhattanLength() >= QApplication::startDragDistance();
}

}  // namespace ui
