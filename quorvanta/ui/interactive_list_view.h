#pragma once
// How a row of a long list answers the user, written once for every painted list (the kit's
// RowListView, the home list, the transcript, the task list, the people lists). A list view
// derives from InteractiveListView and says what its rows do; it never handles a press or a key
// itself.
//
// Mouse: a tap (press and release on the same row, not a drag) calls tapRow with where it
// landed; holding the press for kLongPressMs, a right click, the menu key or Shift+F10 (which the
// platform turns into a keyboard context menu) call holdRow, and a press held for a row that
// did something with it taps nothing.
// Keyboard, on the current row: rowKeyPress sees every key first (a list's own keys: Delete, F2,
// Ctrl+Space); then Enter calls enterRow and Space spaceRow (which enters by default), while
// Ctrl, Alt or Meta are not held. Rows for which rowTakesPress is false answer nothing.
// Controls drawn inside a row (a time chip, a suggestion and its close button, from rowControls):
// after the current row, Tab goes to each of them in turn and Shift+Tab back, before the focus
// leaves the list; Enter or Space presses the one that has the keyboard (pressRowControl). The focus
// ring is drawn around it, and assistive technology hears it as a button of its name.
// Model resets: the keyboard's current row follows its rowIdentity; when that row is gone (or
// rows have no identity) the keyboard stays at its place, on the next row that takes focus or
// the one before when none follows.
//
// Usage:
//   class TaskListView : public ui::InteractiveListView {
//    protected:
//     void tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers) override { … }
//     void enterRow(const QModelIndex& index) override { … }
//     QString rowIdentity(const QModelIndex& index) const override { … }
//   };

#include <QAccessible>
#include <QListView>
#include <QPersistentModelIndex>

#include <optional>

#include "ui/row_tap.h"

class QTimer;

namespace ui {

class InteractiveListView : public QListView {
  Q_OBJECT
 public:
  static constexpr int kLongPressMs = 500;

  explicit InteractiveListView(QWidget* parent = nullptr);
  ~InteractiveListView() override;
  void setModel(QAbstractItemModel* model) override;

  // The first row with this identity; -1 when none (or the identity is empty).
  int rowWithIdentity(const QString& identity) const;

  // A control drawn inside a row.
  struct RowControl {
    QRect rect;  // viewport coordinates
    QString name;
    double radius = -1;  // its corners, for the focus ring; -1: half its height
  };
  // The control of the current row that has the keyboard; none while the row itself has it.
  std::optional<RowControl> focusedRowControl() const;

 protected:
  // Whether a row answers presses and keys; by default the enabled ones.
  virtual bool rowTakesPress(const QModelIndex& index) const;
  // A tap at `at` (viewport coordinates) with the modifiers held at its release.
  virtual void tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers modifiers);
  // A long press, a right click or the keyboard's context menu; answers whether the row had
  // something to do on it (if not, a held press still taps and the context menu goes on to the
  // widgets behind).
  virtual bool holdRow(const QModelIndex& index);
  // Enter or Return on the current row.
  virtual void enterRow(const QModelIndex& index);
  // Space on the current row; enters it unless a list says otherwise.
  virtual void spaceRow(const QModelIndex& index) { enterRow(index); }
  // Any key on the current row, before Enter and Space are handled; answers whether it used it.
  virtual bool rowKeyPress(const QModelIndex& index, const QKeyEvent* event);
  // What names a row across model resets; empty: the row is known by its place only.
  virtual QString rowIdentity(const QModelIndex& index) const;
  // The controls drawn inside a row, in reading order; none by default.
  virtual QList<RowControl> rowControls(const QModelIndex& index) const;
  // Enter or Space on a row's control (its place in rowControls).
  virtual void pressRowControl(const QModelIndex& index, int control);

  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void focusInEvent(QFocusEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  void _setControl(int control);
  int _control = -1;  // the current row's control that has the keyboard; -1: the row
  QAccessible::Id _controlAccess = 0;
  void _keepCurrent();
  void _restoreCurrent();
  QMetaObject::Connection _aboutToReset, _reset;
  RowTap _tap;
  QTimer* _longPress;
  QPersistentModelIndex _pressed;
  bool _longPressed = false;
  QString _keptIdentity;
  int _keptRow = -1;
};

}  // namespace ui
