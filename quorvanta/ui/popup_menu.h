#pragma once
// The popup menu: a layer that lists a button's actions under it.

#include <QList>
#include <QPointer>
#include <QRect>

#include "ui/overlay.h"

class QAction;
class QAbstractButton;

namespace ui {

// A menu of entries opened under a button, drawn inside the window (so it is part of the window's
// accessibility tree, with the roles of a menu and its items). Up, Down, Home and End move between the
// entries, Enter or Space picks one, Escape or a click outside closes it; focus returns to the button.
// Picking an entry triggers its action once the menu has closed.
//   ui::popupMenu(moreButton, menu->actions());
class PopupMenu : public Overlay {
  Q_OBJECT
 public:
  // `area`, in the anchor's coordinates, is the part of it the menu opens at (all of it when empty).
  PopupMenu(QWidget* anchor, const QList<QAction*>& actions, const QRect& area = {});
  // The entries, in order (role menu item, named by the action's text).
  const QList<QAbstractButton*>& entries() const { return _entries; }

 protected:
  void place() override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  QPointer<QWidget> _anchor;
  QRect _area;
  QList<QAbstractButton*> _entries;
};
PopupMenu* popupMenu(QWidget* anchor, const QList<QAction*>& actions, const QRect& area = {});

}  // namespace ui
