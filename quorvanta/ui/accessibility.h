#pragma once
// What assistive technology reads from the kit's own widgets: a role, a checked or selected state
// for controls that Qt's widgets do not describe by themselves (painted rows, marks, chips), and a
// window tree that leaves out the page behind an open modal layer.
//
// Usage:
//   ui::setAccessibleRole(row, QAccessible::ListItem);        // before the widget is first shown
//   ui::setAccessibleChecked(doneMark, task.done);             // checkable, with its state; call on change
//   ui::setAccessibleRole(spacer, QAccessible::Client); spacer->setFocusPolicy(Qt::NoFocus);
//   case Qt::AccessibleTextRole: return ui::spokenText(row.title);   // a painted row's name
//
// The role applies to a plain QWidget or to a class with Q_OBJECT of its own (Qt's own accessibility
// answers first for a widget whose nearest class name is a Qt widget class). A widget given a role keeps the press action of a button (QAbstractButton) and gains a toggle
// action when it is checkable.

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace ui {

// What assistive technology reads of a part that a widget paints (a list's row, a tab, a control
// drawn inside a row): no object and no children of its own, a child of its widget's description,
// with actions. A subclass gives its role, texts, place and state, and its actions.
class PaintedPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  explicit PaintedPartAccessible(QWidget* owner) : _owner(owner) {}
  bool isValid() const override { return bool(_owner); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}
  void* interface_cast(QAccessible::InterfaceType type) override;
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<QWidget> _owner;
};

// A text as assistive technology is given it: without the isolates (U+2066 to U+2069) that keep an
// inserted value in its own direction on screen. A reader speaks a name, and a braille display
// shows it, as it is given; the isolates only order the text on screen. Every name and description
// the kit hands to assistive technology passes through here.
QString spokenText(QString text);

// Installs the kit's accessibility factory (idempotent; the setters below call it).
void installAccessibility();
void setAccessibleRole(QWidget* widget, QAccessible::Role role);
// Marks the widget checkable and tells assistive technology its state.
void setAccessibleChecked(QWidget* widget, bool checked);
// Marks the widget selectable (a list row, a chip) and tells its selected state.
void setAccessibleSelected(QWidget* widget, bool selected);

}  // namespace ui
