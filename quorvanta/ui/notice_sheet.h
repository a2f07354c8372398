#pragma once
// Sheets that only tell something (a note, a promotion): a padded column of wrapped lines with
// decorative icons, closed by one filled button. The promotion sheet shows a feature's icon on a
// tile in the accent colour beside a bold title, its text and that button.

#include <QString>

#include <qcoro/qcorotask.h>

#include "ui/icons.h"
#include "ui/overlay.h"
#include "ui/theme.h"

class QColor;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace ui {

// A promotion sheet's icon tile: its side, its corners and the icon on it.
struct PromoTileStyle {
  int size;
  qreal radius;
  int iconSize;
};

namespace st {
inline constexpr PromoTileStyle promoTile{.size = 44, .radius = 12, .iconSize = 24};
}  // namespace st

// A sheet's content: a column padded `side` at the sides and the bottom, metrics::sheetTop at the top.
QVBoxLayout* sheetColumn(QWidget* content, int side, int spacing);
// A label that wraps its text, in `style` (and `weight` when given).
QLabel* wrapped(const QString& text, TextStyle style, int weight = 0);
// An icon `size` pixels square in `color`, which assistive technology passes over.
QLabel* iconLabel(Icon icon, const QColor& color, int size);
// The filled button (`text`, "Got it") that closes `sheet`, a sheet that only tells something.
Button* gotItButton(const QString& text, BottomSheet* sheet);

// Shows a promotion; completes when it closes. Nothing shows while another promotion is open.
QCoro::Task<> showPromoSheet(QWidget* anchor, Icon icon, QString title, QString body, QString gotIt);
// Whether a promotion sheet is open now.
bool promoSheetShowing();

}  // namespace ui
