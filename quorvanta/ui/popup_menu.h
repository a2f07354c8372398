#pragma once
// The popup menu: a layer that lists a button's actions under it.

#include <QList>
#include <QPointer>
#include <QRect>

#include "ui/overlay.h"

class QAction;
class QAbstractButton;

namespace ui {

// A popup menu's measures: an entry's height, its icon's start and size, the text after the icon
// and before the entry's end; the menu's corners, the room above its first entry and below its
// last, its least width and its distance from the window's edges.
struct PopupMenuStyle {
  int entryHeight;
  int padding;
  int iconSize;
  int iconGap;
  int textEnd;
  qreal radius;
  int paddingV;
  int minWidth;
  int windowMargin;
};

namespace st {
inline constexpr PopupMenuStyle popupMenu{.entryHeight = 48,
                                          .padding = 12,
                                          .iconSize = 20,
                                          .iconGap = 12,
                                          .textEnd = 28,
                                          .radius = 8,
                                          .paddingV = 6,
                                          .minWidth = 180,
                                          .windowMargin = 8};
}  // namespace st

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
