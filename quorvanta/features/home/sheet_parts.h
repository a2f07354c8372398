#pragma once
// What the small sheets of home have in common (the privacy note, the language question, the
// widget promotions): a padded column, wrapped labels, an icon label and the "Got it" button.

#include <QString>

#include "ui/icons.h"
#include "ui/overlay.h"
#include "ui/theme.h"

class AppLocalizations;
class QColor;
class QLabel;
class QVBoxLayout;
class QWidget;

// The size of the icons beside a sheet's lines.
constexpr int kSheetLineIcon = 24;

// A sheet's content: a column padded `side` at the sides and the bottom, 4 at the top.
QVBoxLayout* sheetColumn(QWidget* content, int side, int spacing);
// A label that wraps its text, in `style` (and `weight` when given).
QLabel* wrapped(const QString& text, ui::TextStyle style, int weight = 0);
// An icon `size` pixels square in `color`, which assistive technology passes over.
QLabel* iconLabel(ui::Icon icon, const QColor& color, int size);
// The "Got it" button that closes `sheet`, a sheet that only tells something.
ui::Button* gotItButton(const AppLocalizations& t, ui::BottomSheet* sheet);
