#pragma once
// Tells a tap on a row of a list view from a drag that happens to end on one. A view hands it its
// mouse events; a release answers the row tapped: the left button pressed and released on the
// same row, with the pointer never further than the platform's drag distance from where it was
// pressed. A pull to refresh, a drag to scroll or a press that slides off its row taps nothing.
//
// Usage (in a QAbstractItemView subclass):
//   void mousePressEvent(QMouseEvent* e) override {
//     _tap.press(e, indexAt(e->position().toPoint()));
//     QListView::mousePressEvent(e);
//   }
//   void mouseMoveEvent(QMouseEvent* e) override { _tap.move(e); QListView::mouseMoveEvent(e); }
//   void mouseReleaseEvent(QMouseEvent* e) override {
//     const QModelIndex tapped = _tap.release(e, indexAt(e->position().toPoint()));
//     QListView::mouseReleaseEvent(e);
//     if (tapped.isValid()) …
//   }

#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPointF>

class QMouseEvent;

namespace ui {

class RowTap {
 public:
  void press(const QMouseEvent* event, const QModelIndex& index);
  void move(const QMouseEvent* event);
  // The row tapped by this release (an invalid index when none was); forgets the press.
  QModelIndex release(const QMouseEvent* event, const QModelIndex& index);

 private:
  bool movedTooFar(const QMouseEvent* event) const;
  QPersistentModelIndex _pressed;
  QPointF _pressedAt;
  bool _dragged = false;
};

}  // namespace ui
