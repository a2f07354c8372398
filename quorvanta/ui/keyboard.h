#pragma once
// Keyboard use of the whole application: Enter activates the focused button as Space does, a
// focus ring is drawn around the control that has the keyboard focus, the focus chain can be put
// in reading order, and texts shown on menus and buttons keep an "&" as a character.
//
// Usage:
//   ui::installKeyboardSupport();          // once, after QApplication (Theme::install does it)
//   ui::setFocusRingRadius(card, 12);      // the ring follows the control's corners;
//   ui::setFocusRingRadius(button, -1);    // -1: half the height (a pill or a circle)
//   ui::setDrawsOwnFocus(field, true);     // a control that shows its focus itself gets no ring
//   ui::orderFocusByLayout(page);          // Tab follows the layouts, top to bottom
//   menu->addAction(ui::literalText(l10n->peopleEmails()));   // "People & emails" stays so
//
// The ring shows while the user works with the keyboard (from the start and from each key press on)
// and hides from the next mouse press, as desktop toolkits do. It is drawn outside the control with a small gap,
// clipped where a scrolled view ends; on a list row it is drawn inside the current row.

#include <QString>

class QWidget;

namespace ui {

void installKeyboardSupport();

// Whether the focus ring is shown now (the keyboard was used since the last mouse press).
bool focusRingVisible();
// The ring's widget in `window`, or null (for tests).
QWidget* focusRingOf(QWidget* window);

// Corner radius of the ring around `widget`: -1 for half its height; the default is 4.
void setFocusRingRadius(QWidget* widget, double radius);
// A control that draws its focus itself (an outlined field) gets no ring.
void setDrawsOwnFocus(QWidget* widget, bool own);

// Puts the focusable widgets under `root` into the focus chain in the order of its layouts:
// each layout's items in turn, depth first, then the widgets that no layout places. In a
// right-to-left layout the same chain runs from right to left on screen.
void orderFocusByLayout(QWidget* root);

// `text` for a menu entry, check box, radio button or tab: an "&" stays a character instead of
// marking a shortcut letter.
QString literalText(const QString& text);

}  // namespace ui
