#pragma once
// What assistive technology reads from the home list, and where its cards stand in the Tab order.
//
// The list has one child per row, in row order. A painted row is a list item named by its texts,
// focused while it is the list's current row and the list has the focus, and pressed as a tap. A row
// whose widget holds controls of its own (the sign-in card, the tip card) is that widget, a list item
// itself, so that a screen reader reaches the card's buttons inside the list.
//
// Usage (by HomeMeetingList):
//   installHomeListAccessibility();           // once, before the list is first described
//   placeRowWidget(list, row, widget);        // instead of setIndexWidget

class HomeMeetingList;
class QWidget;

void installHomeListAccessibility();

// Places the widget on the row (the row's former widget goes) and makes it part of the list for
// assistive technology (a description made before it was placed is dropped). Its controls come in
// the Tab order before the list's rows, as they stand above them; when the keyboard was on a control
// of the former widget (a card's close button that brought the next tip), it goes on to the same
// control of the new one.
void placeRowWidget(HomeMeetingList* list, int row, QWidget* widget);
