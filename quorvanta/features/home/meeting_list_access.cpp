// The home list for assistive technology. Usage: see meeting_list_access.h.

#include "features/home/meeting_list_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPersistentModelIndex>
#include <QPointer>

#include <algorithm>
#include <optional>

#include "features/home/meeting_list_model.h"
#include "features/home/meeting_list_view.h"
#include "l10n/l10n.h"
#include "ui/accessibility.h"

namespace {

// A widget with a focus proxy hands its focus on to another widget, so it is not a Tab stop of its
// own and is left out.
bool isControl(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); }

// The controls inside a row's widget, in the order they were made (the card, then its buttons).
QList<QWidget*> controlsOf(const QWidget* widget) {
  // The search goes through all levels below the widget, so a button nested in a layout container
  // is found too.
  QList<QWidget*> controls;
  for (QWidget* child : widget->findChildren<QWidget*>())
    if (isControl(child)) controls << child;
  return controls;
}

// The list whose row shows the widget.
HomeMeetingList* listOfRowWidget(const QWidget* widget) {
  // A widget set on an index is a child of the view's viewport, so the list is its grandparent.
  // The last check rules out a widget that merely sits two levels below the list.
  QWidget* viewport = widget->parentWidget();
  auto* list = viewport ? qobject_cast<HomeMeetingList*>(viewport->parentWidget()) : nullptr;
  return list && list->viewport() == viewport ? list : nullptr;
}

// The row's widget when it stands for the row: one with controls of its own.
QWidget* standingWidget(const HomeMeetingList* list, int row) {
  // A widget without controls gives null here, and its row is then described as a painted one by
  // ListAccessible::child.
  QWidget* w = list->model() ? list->indexWidget(list->model()->index(row, 0)) : nullptr;
  return w && !controlsOf(w).isEmpty() ? w : nullptr;
}

// Null once the list is destroyed, the row is removed or the model is reset, so callers check the
// result before they use it.
const HomeRow* rowOf(const HomeMeetingList* list, const QPersistentModelIndex& index) {
  return list && index.isValid() && list->listModel() ? list->listModel()->rowAt(index.row()) : nullptr;
}

// The delete button a draft's row paints: a button of the row, named, pressed as a click on it.
class DeleteButtonAccessible : public ui::PaintedPartAccessible {
 public:
  DeleteButtonAccessible(HomeMeetingList* list, QAccessibleInterface* row, const QPersistentModelIndex& index)
      : ui::PaintedPartAccessible(list), _list(list), _row(row), _index(index) {}

  // Worked out anew on each call: the row may be updated in place, and stop offering its deletion,
  // while a screen reader still holds this button.
  bool isValid() const override {
    const HomeRow* row = rowOf(_list, _index);
    return row && offersDelete(*row);
  }
  QAccessibleInterface* parent() const override { return _row; }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QString text(QAccessible::Text t) const override {
    return isValid() && t == QAccessible::Name ? l10n(_list)->deleteRecording() : QString();
  }
  QRect rect() const override {
    if (!isValid()) return {};
    // Cut to the visible part, then mapped, as accessibility rectangles are in screen coordinates.
    // A button at y 380 to 409 in a viewport 400 high is reported 20 high.
    const QRect shown = _list->deleteButtonRect(_index.row()) & _list->viewport()->rect();
    return shown.isEmpty() ? QRect() : QRect(_list->viewport()->mapToGlobal(shown.topLeft()), shown.size());
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invalid = !isValid();
    s.offscreen = !isValid() || rect().isEmpty();
    return s;
  }
  QStringList actionNames() const override { return isValid() ? QStringList{pressAction()} : QStringList{}; }
  void doAction(const QString& name) override {
    // Only the signal is sent; the deletion is left to whoever listens, as for a deletion asked
    // for in any other way through that signal.
    if (name == pressAction() && isValid()) emit _list->deleteRequested(_index.row());
  }

 private:
  QPointer<HomeMeetingList> _list;
  // Not owned. The row deletes this button in its own destructor, so the pointer holds for the
  // button's life.
  QAccessibleInterface* _row;
  QPersistentModelIndex _index;
};

// A painted row.
class RowAccessible : public ui::PaintedPartAccessible {
 public:
  // The persistent index follows the row when others are inserted or removed before it, and turns
  // invalid when the row goes or the model is reset.
  RowAccessible(HomeMeetingList* list, const QPersistentModelIndex& index)
      : ui::PaintedPartAccessible(list), _list(list), _index(index) {}
  ~RowAccessible() override {
    // An id of 0 means that no button was asked for, so there is nothing to delete.
    if (_deleteButton) QAccessible::deleteAccessibleInterface(_deleteButton);
  }

  // A draft's delete button is the row's one child.
  int childCount() const override {
    const HomeRow* row = rowOf(_list, _index);
    return row && offersDelete(*row) ? 1 : 0;
  }
  QAccessibleInterface* child(int i) const override {
    // The button is made on the first request and kept by its id. If the row later offers no
    // deletion, childCount is 0 and the kept button is no longer handed out.
    if (i != 0 || childCount() != 1) return nullptr;
    if (!_deleteButton)
      _deleteButton = QAccessible::registerAccessibleInterface(
          new DeleteButtonAccessible(_list, const_cast<RowAccessible*>(this), _index));
    return QAccessible::accessibleInterface(_deleteButton);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Compares with the button already made and makes none: a button that was not yet handed out
    // cannot be the one asked about.
    return child && _deleteButton && child == QAccessible::accessibleInterface(_deleteButton) ? 0 : -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    QAccessibleInterface* button = child(0);
    return button && button->rect().contains(x, y) ? button : nullptr;
  }

  const QPersistentModelIndex& index() const { return _index; }
  const HomeMeetingList* list() const { return _list; }

  bool isValid() const override { return _list && _index.isValid(); }
  QAccessible::Role role() const override { return QAccessible::ListItem; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Name) {
      const QString name = _index.data(Qt::AccessibleTextRole).toString();
      // The plain display text stands in where the model gives no accessible name.
      return name.isEmpty() ? _index.data(Qt::DisplayRole).toString() : name;
    }
    if (t == QAccessible::Description) return _index.data(Qt::AccessibleDescriptionRole).toString();
    return {};
  }

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect shown = _list->visualRect(_index) & _list->viewport()->rect();
    return shown.isEmpty() ? QRect() : QRect(_list->viewport()->mapToGlobal(shown.topLeft()), shown.size());
  }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const Qt::ItemFlags flags = _index.flags();
    s.disabled = !(flags & Qt::ItemIsEnabled);
    // The sign-in card, tip card and chip row are enabled but not selectable in the model's flags,
    // so they are not reported as focusable here.
    if (flags & Qt::ItemIsSelectable) {
      s.focusable = true;
      // Both are needed: the current row stays current when the keyboard leaves the list, and must
      // not be reported as focused then.
      s.focused = _list->hasFocus() && _list->currentIndex() == _index;
      s.selectable = true;
      const HomeRow* row = _list->listModel() ? _list->listModel()->rowAt(_index.row()) : nullptr;
      const MeetingRow* meeting = row ? row->as<MeetingRow>() : nullptr;
      s.selected = meeting && meeting->selected;  // only meetings are selected
    }
    s.offscreen = !_list->viewport()->rect().intersects(_list->visualRect(_index));
    return s;
  }

  QStringList actionNames() const override {
    return isValid() && (_index.flags() & Qt::ItemIsSelectable) ? QStringList{pressAction()} : QStringList{};
  }
  void doAction(const QString& name) override {
    // The actions are asked for again, since the row may have gone or lost its selectable flag
    // after the screen reader read them.
    if (name == pressAction() && actionNames().contains(name)) emit _list->rowTapped(_index.row());
  }

 private:
  QPointer<HomeMeetingList> _list;
  QPersistentModelIndex _index;
  mutable QAccessible::Id _deleteButton = 0;
};

// The list: its rows, in order.
class ListAccessible : public QAccessibleWidget {
 public:
  explicit ListAccessible(HomeMeetingList* list) : QAccessibleWidget(list, QAccessible::List) {}
  ~ListAccessible() override {
    // Registered descriptions belong to Qt's accessibility cache and are deleted by id. Each row
    // deletes its button in turn.
    for (const auto& [index, id] : _rows) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return list()->model() ? list()->model()->rowCount() : 0; }

  QAccessibleInterface* child(int row) const override {
    if (row < 0 || row >= childCount()) return nullptr;
    // A widget with controls answers for its row itself, so its buttons can be reached; every
    // other row gets a painted description.
    if (QWidget* w = standingWidget(list(), row)) return QAccessible::queryAccessibleInterface(w);
    return rowItem(row);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    if (!child) return -1;
    // Painted rows are recognised by type and widgets, below, by their object. A row of another
    // list, or one already gone, gives -1.
    if (auto* row = dynamic_cast<const RowAccessible*>(child))
      return row->list() == list() && row->index().isValid() ? row->index().row() : -1;
    QObject* o = child->object();
    if (!o || !o->isWidgetType() || !list()->model()) return -1;
    // Uses the same test as child(), so that a widget found at i is the one child(i) describes.
    for (int i = 0; i < childCount(); ++i)
      if (standingWidget(list(), i) == o) return i;
    return -1;
  }

  QAccessibleInterface* childAt(int x, int y) const override {
    const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
  }

  QAccessibleInterface* focusChild() const override {
    // With the focus on the list itself, its current row is the focused child. With the focus
    // inside a row's widget, the control that holds it is returned, not the row.
    if (list()->hasFocus()) {
      const QModelIndex current = list()->currentIndex();
      return current.isValid() ? child(current.row()) : nullptr;
    }
    QWidget* focus = QApplication::focusWidget();
    if (focus && list()->viewport()->isAncestorOf(focus)) return QAccessible::queryAccessibleInterface(focus);
    return nullptr;
  }

 private:
  HomeMeetingList* list() const { return static_cast<HomeMeetingList*>(widget()); }

  // One description per row for as long as the row lives; those of rows gone are dropped.
  QAccessibleInterface* rowItem(int row) const {
    const QModelIndex index = list()->model()->index(row, 0);
    // Dead entries are dropped on the way to the match; those behind the match wait for a later
    // call. With a dead entry, row 2 and row 5 kept, asking for row 2 erases the first and returns
    // the second. After a model reset every entry is dead and the descriptions are made anew.
    for (auto it = _rows.begin(); it != _rows.end();) {
      if (!it->first.isValid()) {
        QAccessible::deleteAccessibleInterface(it->second);
        it = _rows.erase(it);
      } else if (it->first == index) {
        return QAccessible::accessibleInterface(it->second);
      } else {
        ++it;
      }
    }
    auto* item = new RowAccessible(list(), index);
    _rows.append({QPersistentModelIndex(index), QAccessible::registerAccessibleInterface(item)});
    return item;
  }

  mutable QList<std::pair<QPersistentModelIndex, QAccessible::Id>> _rows;
};

// A widget on a row: a list item of the list.
class RowWidgetAccessible : public QAccessibleWidget {
 public:
  explicit RowWidgetAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::ListItem) {}
  QAccessibleInterface* parent() const override {
    // The widget's direct parent is the viewport; naming the list instead keeps this in step with
    // ListAccessible::child, which gives the widget as the list's own child.
    if (HomeMeetingList* list = listOfRowWidget(widget())) return QAccessible::queryAccessibleInterface(list);
    return QAccessibleWidget::parent();
  }
};

// The class name is ignored and the object decides. Null leaves the object to the other factories
// and Qt's own descriptions.
QAccessibleInterface* factory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (auto* list = qobject_cast<HomeMeetingList*>(widget)) return new ListAccessible(list);
  if (listOfRowWidget(widget)) return new RowWidgetAccessible(widget);
  return nullptr;
}

}  // namespace

void installHomeListAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(factory);
    return true;
  }();
  (void)installed;
}

// The list must already have its model. The order matters: the focus is noted before the former
// widget goes, and the description and the Tab order are settled after the new one is in place.
void placeRowWidget(HomeMeetingList* list, int row, QWidget* widget) {
  installHomeListAccessibility();
  const QModelIndex index = list->model()->index(row, 0);
  // The control of the former widget that has the keyboard, by its name (a card that leads nowhere
  // has fewer controls than one that does).
  std::optional<QString> focused;
  // The name is copied now, because setIndexWidget disposes of the former widget.
  if (QWidget* former = list->indexWidget(index)) {
    QWidget* focus = QApplication::focusWidget();
    if (focus && former->isAncestorOf(focus)) focused = focus->accessibleName();
  }
  list->setIndexWidget(index, widget);
  // Before it was placed, the widget had no viewport as parent, so the factory did not see it as a
  // row's widget. Dropping that cached description lets the next query make the right one.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(widget);
      made && !dynamic_cast<RowWidgetAccessible*>(made))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
  const QList<QWidget*> controls = controlsOf(widget);
  if (controls.isEmpty()) return;
  // The card's controls go between the control before the list and the list.
  QWidget* before = list->previousInFocusChain();
  // Walks back past widgets that are no Tab stops and past the new widget's own children. The
  // focus chain is a ring, so coming back to the list means that there is no control before it.
  while (before && before != list && (!isControl(before) || widget->isAncestorOf(before)))
    before = before->previousInFocusChain();
  QWidget* previous = before && before != list ? before : nullptr;
  // With a search field before the list and a card with a close button, the links are field to
  // card, card to close button, close button to list. Without a control before, the chain starts
  // at the card.
  for (QWidget* control : controls) {
    if (previous) QWidget::setTabOrder(previous, control);
    previous = control;
  }
  QWidget::setTabOrder(previous, list);
  // Where the new widget has no control of that name, its last control takes the keyboard, so that
  // the focus stays on the row.
  if (focused) {
    const auto same = std::find_if(controls.begin(), controls.end(),
                                   [&](const QWidget* c) { return c->accessibleName() == *focused; });
    (same != controls.end() ? *same : controls.last())->setFocus(Qt::OtherFocusReason);
  }
}
