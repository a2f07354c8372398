/*
 * Builds the parts of sheets that only inform (a padded column, wrapping labels, fixed-size icons,
 * a closing button) and assembles them into the promotion sheet. showPromoSheet checks and sets a
 * file-wide flag, then awaits promoSheet, which fills a BottomSheet and waits for it to close. The
 * flag covers the whole program, not one window.
 */
#include "ui/notice_sheet.h"
#include "ui/metrics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "ui/kit.h"

namespace m = ui::metrics;

namespace ui {

QVBoxLayout* sheetColumn(QWidget* content, int side, int spacing) {
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(m::sides(side, m::sheetTop, side));
  column->setSpacing(spacing);
  return column;
}

QLabel* wrapped(const QString& text, ui::TextStyle style, int weight) {
  QLabel* label = ui::label(text, style);
  // A weight of 0 keeps the weight the style itself gives.
  if (weight) ui::setTextStyle(label, style, weight);
  label->setWordWrap(true);
  return label;
}

QLabel* iconLabel(ui::Icon icon, const QColor& color, int size) {
  auto* label = new QLabel;
  label->setPixmap(ui::icon(icon, color, size).pixmap(size, size));
  label->setFixedSize(size, size);
  label->setAccessibleName(QString());
  return label;
}

ui::Button* gotItButton(const QString& text, BottomSheet* sheet) {
  auto* button = new Button(text, Button::Variant::Filled);
  button->setAccessibleName(text);
  // With the sheet as context, the connection ends when the sheet is destroyed.
  QObject::connect(button, &ui::Button::clicked, sheet, [sheet] { sheet->dismiss(); });
  return button;
}

namespace {

bool g_promoShowing = false;

// The promotion's icon, white on a rounded tile in the accent colour.
QPixmap promoTile(ui::Icon icon) {
  constexpr qreal kRatio = 2.0;
  const PromoTileStyle& dims = st::promoTile;
  // Twice the pixels keep the tile sharp on dense screens: a side of 44 gives an 88-pixel pixmap,
  // while the ratio set below lets the painter work in 0 to 44.
  QPixmap pixmap(QSize(dims.size, dims.size) * kRatio);
  pixmap.setDevicePixelRatio(kRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ui::Theme::scheme().accent());
  p.drawRoundedRect(QRectF(0, 0, dims.size, dims.size), dims.radius, dims.radius);
  // Centres the icon: (44 - 24) / 2 leaves 10 on each side.
  const qreal inset = (dims.size - dims.iconSize) / 2.0;
  ui::paintIcon(p, icon, QRectF(inset, inset, dims.iconSize, dims.iconSize), ui::Theme::scheme().onAccent());
  return pixmap;
}

QCoro::Task<> promoSheet(QWidget* anchor, Icon icon, QString title, QString body, QString gotIt) {
  if (!anchor) co_return;
  auto* content = new QWidget;
  QVBoxLayout* column = sheetColumn(content, m::sheetPadding, m::leadingGap);
  auto* head = new QHBoxLayout;
  auto* tile = new QLabel;
  tile->setPixmap(promoTile(icon));
  tile->setFixedSize(st::promoTile.size, st::promoTile.size);
  head->addWidget(tile);
  head->addSpacing(m::rowGap);
  head->addWidget(wrapped(title, ui::TextStyle::TitleMedium, m::extraBold), 1);
  column->addLayout(head);
  column->addWidget(wrapped(body, ui::TextStyle::BodyMedium));
  // Made before the last row because the button needs a sheet to dismiss; it deletes itself after
  // closing.
  auto* sheet = new ui::BottomSheet(anchor);
  column->addWidget(gotItButton(gotIt, sheet));
  sheet->setContent(content);
  co_await sheet->exec();
}

}  // namespace

QCoro::Task<> showPromoSheet(QWidget* anchor, Icon icon, QString title, QString body, QString gotIt) {
  if (g_promoShowing || !anchor) co_return;
  g_promoShowing = true;
  // Clears the flag however the coroutine ends; left set, it would block every later promotion.
  const auto shown = qScopeGuard([] { g_promoShowing = false; });
  co_await promoSheet(anchor, icon, std::move(title), std::move(body), std::move(gotIt));
}

bool promoSheetShowing() { return g_promoShowing; }

}  // namespace ui
