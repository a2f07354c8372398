/*
 * Shows a promotion sheet and lets one be open at a time. The public function checks and raises a
 * flag shared by the whole process, then waits for the sheet, which is built from a painted tile,
 * the texts and the closing button. The flag falls when that wait ends.
 */
#include "features/home/widget_promo_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "features/home/sheet_parts.h"
#include "l10n/l10n.h"
#include "ui/kit.h"

namespace {

constexpr int kPromoTile = 44;
constexpr qreal kPromoRadius = 12;

bool g_promoShowing = false;

// The promotion's icon, white on a rounded tile in the accent colour.
QPixmap promoTile(ui::Icon icon) {
  constexpr qreal kRatio = 2.0;
  // Painted at twice the size, 88 by 88 device pixels, to stay sharp on dense screens; with the
  // ratio set before painting, the painter still works in 44 by 44 units.
  QPixmap pixmap(QSize(kPromoTile, kPromoTile) * kRatio);
  pixmap.setDevicePixelRatio(kRatio);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ui::Theme::scheme().accent());
  p.drawRoundedRect(QRectF(0, 0, kPromoTile, kPromoTile), kPromoRadius, kPromoRadius);
  // Centres the icon: (44 - 24) / 2 leaves 10 on each side.
  const qreal inset = (kPromoTile - kSheetLineIcon) / 2.0;
  ui::paintIcon(p, icon, QRectF(inset, inset, kSheetLineIcon, kSheetLineIcon), ui::Theme::scheme().onAccent());
  return pixmap;
}

QCoro::Task<> promoSheet(QWidget* anchor, ui::Icon icon, QString title, QString body) {
  if (!anchor) co_return;
  const auto t = l10n(anchor);
  auto* content = new QWidget;
  QVBoxLayout* column = sheetColumn(content, 20, 16);
  auto* head = new QHBoxLayout;
  auto* tile = new QLabel;
  tile->setPixmap(promoTile(icon));
  tile->setFixedSize(kPromoTile, kPromoTile);
  head->addWidget(tile);
  head->addSpacing(12);
  head->addWidget(wrapped(title, ui::TextStyle::TitleMedium, 800), 1);
  column->addLayout(head);
  column->addWidget(wrapped(body, ui::TextStyle::BodyMedium));
  auto* sheet = new ui::BottomSheet(anchor);
  column->addWidget(gotItButton(*t, sheet));
  sheet->setContent(content);
  co_await sheet->exec();
}

}  // namespace

QCoro::Task<> showWidgetPromo(QWidget* anchor, ui::Icon icon, QString title, QString body) {
  if (g_promoShowing || !anchor) co_return;
  g_promoShowing = true;
  // The guard lives in the coroutine's frame, so the flag falls however the wait ends, by an
  // exception too.
  const auto shown = qScopeGuard([] { g_promoShowing = false; });
  co_await promoSheet(anchor, icon, std::move(title), std::move(body));
}

bool widgetPromoShowing() { return g_promoShowing; }
