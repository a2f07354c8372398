// How a row of a long list answers the user. Usage: see interactive_list_view.h.

#include "ui/interactive_list_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include "ui/accessibility.h"

#include <algorithm>
#include <utility>

namespace ui {

namespace {

// The current row's control that has the keyboard, as assistive technology hears it: a button.
class RowControlAccessible : public PaintedPartAccessible {
 public:
  // The list is handed to the base class and also kept in a QPointer, since assistive technology
  // may still hold this object once the list is gone; focused() then yields nothing.
  explicit RowControlAccessible(InteractiveListView* list) : PaintedPartAccessible(list), _list(list) {}

  QAccessible::Role role() const override { return QAccessible::Button; }
  QString text(QAccessible::Text t) const override {
    const auto control = focused();
    return control && t == QAccessible::Name ? spokenText(control->name) : QString();
  }
  QRect rect() const override {
    const auto control = focused();
    if (!control) return {};
    return QRect(_list->viewport()->mapToGlobal(control->rect.topLeft()), control->rect.size());
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    const auto control = focused();
    // This object outlives the control it describes: it is registered once and kept, so with the
    // keyboard back on the row it reports itself invisible instead of vanishing.
    s.invisible = !control;
    s.focusable = true;
    s.focused = control && _list->hasFocus();
    return s;
  }
  QStringList actionNames() const override { return focused() ? QStringList{pressAction()} : QStringList{}; }
  void doAction(const QString& name) override {
    if (name != pressAction() || !focused()) return;
    // As the keyboard presses it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // The event goes straight to the list, through keyPressEvent to pressRowControl, so an
    // assistive press follows the same path as a real Space.
    QCoreApplication::sendEvent(_list, &press);
  }

 private:
  std::optional<InteractiveListView::RowControl> focused() const {
    return _list ? _list->focusedRowControl() : std::nullopt;
  }
  QPointer<InteractiveListView> _list;
};

}  // namespace

InteractiveListView::InteractiveListView(QWidget* parent) : QListView(parent), _longPress(new QTimer(this)) {
  _longPress->setSingleShot(true);
  _longPress->setInterval(kLongPressMs);
  connect(_longPress, &QTimer::timeout, this, [this] {
    // _pressed is persistent, so it turns invalid if its row is removed during the hold. The
    // answer of holdRow is kept for mouseReleaseEvent, which skips the tap when it is true.
    if (_pressed.isValid()) _longPressed = holdRow(_pressed);
  });
}

InteractiveListView::~InteractiveListView() {
  // The id stays 0 until _setControl first registers a description, so there may be nothing to
  // delete.
  if (_controlAccess) QAccessible::deleteAccessibleInterface(_controlAccess);
}

void InteractiveListView::setModel(QAbstractItemModel* model) {
  // Without this, a model set earlier and still alive would go on saving and restoring the current
  // row when it resets.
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
QList<InteractiveListView::RowControl> InteractiveListView::rowControls(const QModelIndex&) const { return {}; }
void InteractiveListView::pressRowControl(const QModelIndex&, int) {}

std::optional<InteractiveListView::RowControl> InteractiveListView::focusedRowControl() const {
  const QModelIndex index = currentIndex();
  if (_control < 0 || !index.isValid()) return std::nullopt;
  const QList<RowControl> controls = rowControls(index);
  // _control can outlast the control it counted, as rowControls is asked afresh each time and may
  // now return fewer.
  if (_control >= controls.size()) return std::nullopt;
  return controls.at(_control);
}

// Moves the keyboard between the row (-1) and its controls, repaints, and announces the change if
// the list has focus. The caller must pass a number that fits the current row.
void InteractiveListView::_setControl(int control) {
  if (control == _control) return;
  _control = control;
  viewport()->update();  // the focus ring follows
  if (!hasFocus()) return;
  // Assistive technology hears the control, or the row again.
  if (_control >= 0) {
    // The control as the list's description holds it inside its row, where it has one; else a
    // description of the focused control alone.
    QAccessibleInterface* part = nullptr;
    // The row's accessible children must come in the order of rowControls, because _control is
    // used as the index into them.
    if (QAccessibleInterface* list = currentIndex().isValid() ? QAccessible::queryAccessibleInterface(this) : nullptr)
      if (QAccessibleInterface* row = list->child(currentIndex().row())) part = row->child(_control);
    if (!part) {
      // One description serves every control: it reads focusedRowControl() on each query, so it is
      // registered once and reused.
      if (!_controlAccess) _controlAccess = QAccessible::registerAccessibleInterface(new RowControlAccessible(this));
      part = QAccessible::accessibleInterface(_controlAccess);
    }
    QAccessibleEvent event(part, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
  } else if (currentIndex().isValid()) {
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(currentIndex().row());
    QAccessible::updateAccessibility(&event);
  }
}

bool InteractiveListView::focusNextPrevChild(bool next) {
  const QModelIndex index = currentIndex();
  if (hasFocus() && index.isValid() && rowTakesPress(index)) {
    const qsizetype count = rowControls(index).size();
    // With two controls, Tab takes _control from -1 to 0 to 1; then 1 + 1 < 2 fails and the focus
    // leaves. Shift+Tab goes 1, 0, -1, and leaves from -1.
    if (next ? _control + 1 < count : _control >= 0) {
      _setControl(_control + (next ? 1 : -1));
      return true;
    }
  }
  // Leaving puts the keyboard back on the row, so no control stays marked while the focus is
  // elsewhere.
  _setControl(-1);
  return QListView::focusNextPrevChild(next);
}

void InteractiveListView::focusInEvent(QFocusEvent* event) {
  // The base class runs first because it may choose a current row when there is none, and the
  // lines below depend on that row.
  QListView::focusInEvent(event);
  // Shift+Tab comes back to the last control of the row it left.
  const QModelIndex index = currentIndex();
  int control = -1;
  if (event->reason() == Qt::BacktabFocusReason && index.isValid() && rowTakesPress(index))
    control = int(rowControls(index).size()) - 1;
  // A row without controls gives 0 - 1 = -1, the row itself, as does focus gained in any way other
  // than Shift+Tab.
  _setControl(control);
}

void InteractiveListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // A control number means something for its own row only, so it is dropped before the base class
  // handles the new one. It is set directly, so _setControl sends no focus event here.
  _control = -1;
  QListView::currentChanged(current, previous);
}

int InteractiveListView::rowWithIdentity(const QString& identity) const {
  // Rows without an identity all answer with an empty string, so searching for one would wrongly
  // match the first of them.
  if (identity.isEmpty() || !model()) return -1;
  for (int row = 0, count = model()->rowCount(rootIndex()); row < count; ++row)
    if (rowIdentity(model()->index(row, modelColumn(), rootIndex())) == identity) return row;
  return -1;
}

// Runs before the reset, while the current index can still be read. The pending press is dropped
// too, so that a hold begun on an old row cannot fire on whatever takes its place.
void InteractiveListView::_keepCurrent() {
  const QModelIndex current = currentIndex();
  _keptIdentity = current.isValid() ? rowIdentity(current) : QString();
  _control = -1;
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
    // With row 5 kept and 3 rows left, this starts at row 2 and the next loop goes 2, 1, 0. With
    // row 1 kept of 4, it tries 1, 2, 3, then 0. In an empty model it starts at -1, which the
    // check on `at` skips, and no row is chosen.
    for (int at = std::min(_keptRow, count - 1); at < count && row < 0; ++at)
      if (at >= 0 && takesFocus(at)) row = at;
    for (int at = std::min(_keptRow, count) - 1; at >= 0 && row < 0; --at)
      if (takesFocus(at)) row = at;
  }
  // Cleared even when no row was found, so nothing carries over to a later reset.
  _keptIdentity.clear();
  _keptRow = -1;
  if (row >= 0)
    selectionModel()->setCurrentIndex(rows->index(row, modelColumn(), rootIndex()), QItemSelectionModel::NoUpdate);
}

void InteractiveListView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  _tap.press(event, index);
  QListView::mousePressEvent(event);
  // Each press starts afresh; a hold answered during an earlier press must not swallow this one's
  // tap.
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
  // Leaving the pressed row ends the hold for good: coming back does not restart the timer, while
  // movement within the row leaves it running.
  if (_longPress->isActive() && indexAt(event->position().toPoint()) != QModelIndex(_pressed)) _longPress->stop();
}

void InteractiveListView::mouseReleaseEvent(QMouseEvent* event) {
  // Held as a persistent index because the base class emits its signals next, and a slot may
  // change the model; if the row goes away, the index turns invalid and no tap follows.
  const QPersistentModelIndex index = _tap.release(event, indexAt(event->position().toPoint()));
  QListView::mouseReleaseEvent(event);
  _longPress->stop();
  _pressed = QPersistentModelIndex();
  // The exchange reads and clears the flag in one step, so a hold suppresses one tap at most.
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
    // Shift and the keypad modifier do not count here, so Shift+Enter and the keypad's Enter still
    // act as plain presses.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool press = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // A control that has the keyboard takes Enter and Space ahead of rowKeyPress; other keys still
    // reach the row.
    if (plain && press && focusedRowControl()) {
      // Repeats from a held key are consumed without pressing again, so the control acts once per
      // key press.
      if (!event->isAutoRepeat()) pressRowControl(index, _control);
      return;
    }
    if (rowKeyPress(index, event)) return;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      enterRow(index);
      return;
    }
    if (plain && event->key() == Qt::Key_Space) {
      spaceRow(index);
      return;
    }
  }
  // What the row did not use, such as the arrow keys, gets the standard list handling, as does
  // every key when the current row takes no press or there is none.
  QListView::keyPressEvent(event);
}

}  // namespace ui
