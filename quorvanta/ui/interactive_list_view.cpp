// How a row of a long list answers the user. Usage: see interactive_list_view.h.

#include "ui/interactive_list_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace ui {

InteractiveListView::InteractiveListView(QWidget* parent) : QListView(parent), _longPress(new QTimer(this)) {
  _longPress->setSingleShot(true);
  _longPress->setInterval(kLongPressMs);
  connect(_longPress, &QTimer::timeout, this, [this] {
    if (_pressed.isValid()) _longPressed = holdRow(_pressed);
  });
}

void InteractiveListView::setModel(QAbstractItemModel* model) {
  disconnect(_aboutToReset);
  disconnect(_reset);
  QListView::setModel(model);
  if (!model) return;
  // Connected after the view's own: the view has let go of its current row when it is put back.
  _aboutToReset = connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &InteractiveListView::_keepCurrent);
  _reset = connect(model, &QAbstractItemModel::modelReset, this, &InteractiveListView::_restoreCurrent);
}

bool InteractiveListView::rowTakesPress(const QModelIndex& index) const {
  return bool(index.flags() & Qt::ItemIsEnabled);
}

void InteractiveListView::tapRow(const QModelIndex&, const QPoint&, Qt::KeyboardModifiers) {}
bool InteractiveListView::holdRow(const QModelIndex&) { return false; }
void InteractiveListView::enterRow(const QModelIndex&) {}
bool InteractiveListView::rowKeyPress(const QModelIndex&, const QKeyEvent*) { return false; }
QString InteractiveListView::rowIdentity(const QModelIndex&) const { return {}; }

int InteractiveListView::rowWithIdentity(const QString& identity) const {
  if (identity.isEmpty() || !model()) return -1;
  for (int row = 0, count = model()->rowCount(rootIndex()); row < count; ++row)
    if (rowIdentity(model()->index(row, modelColumn(), rootIndex())) == identity) return row;
  return -1;
}

void InteractiveListView::_keepCurrent() {
  const QModelIndex current = currentIndex();
  _keptIdentity = current.isValid() ? rowIdentity(current) : QString();
  _keptRow = current.isValid() ? current.row() : -1;
  _pressed = QPersistentModelIndex();
  _longPress->stop();
}

void InteractiveListView::_restoreCurrent() {
  QAbstractItemModel* rows = model();
  int row = rowWithIdentity(_keptIdentity);
  if (row < 0 && _keptRow >= 0) {
    // The row is gone: the keyboard stays at its place, on the next row that takes focus (or the
    // one before when none follows).
    const auto takesFocus = [&](int at) {
      return bool(rows->flags(rows->index(at, modelColumn(), rootIndex())) & Qt::ItemIsEnabled);
    };
    const int count = rows->rowCount(rootIndex());
    for (int at = std::min(_keptRow, count - 1); at < count && row < 0; ++at)
      if (at >= 0 && takesFocus(at)) row = at;
    for (int at = std::min(_keptRow, count) - 1; at >= 0 && row < 0; --at)
      if (takesFocus(at)) row = at;
  }
  _keptIdentity.clear();
  _keptRow = -1;
  if (row >= 0)
    selectionModel()->setCurrentIndex(rows->index(row, modelColumn(), rootIndex()), QItemSelectionModel::NoUpdate);
}

void InteractiveListView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  _tap.press(event, index);
  QListView::mousePressEvent(event);
  _longPressed = false;
  const bool holdable = event->button() == Qt::LeftButton && index.isValid() && rowTakesPress(index);
  _pressed = holdable ? QPersistentModelIndex(index) : QPersistentModelIndex();
  if (holdable)
    _longPress->start();
  else
    _longPress->stop();
}

void InteractiveListView::mouseMoveEvent(QMouseEvent* event) {
  _tap.move(event);
  QListView::mouseMoveEvent(event);
  if (_longPress->isActive() && indexAt(event->position().toPoint()) != QModelIndex(_pressed)) _longPress->stop();
}

void InteractiveListView::mouseReleaseEvent(QMouseEvent* event) {
  const QPersistentModelIndex index = _tap.release(event, indexAt(event->position().toPoint()));
  QListView::mouseReleaseEvent(event);
  _longPress->stop();
  _pressed = QPersistentModelIndex();
  if (std::exchange(_longPressed, false) || !index.isValid() || !rowTakesPress(index)) return;
  tapRow(index, event->position().toPoint(), event->modifiers());
}

void InteractiveListView::contextMenuEvent(QContextMenuEvent* event) {
  // A right click arrives through the viewport, in its coordinates; the keyboard's menu is for the
  // current row.
  const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
  if (index.isValid() && rowTakesPress(index) && holdRow(index)) {
    event->accept();
    return;
  }
  QListView::contextMenuEvent(event);
}

void InteractiveListView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex index = currentIndex();
  if (index.isValid() && rowTakesPress(index)) {
    if (rowKeyPress(index, event)) return;
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      enterRow(index);
      return;
    }
    if (plain && event->key() == Qt::Key_Space) {
      spaceRow(index);
      return;
    }
  }
  QListView::keyPressEvent(event);
}

}  // namespace ui
