/*
 * Paints a badge once into a pixmap and hands it out in a plain label without a parent, so its
 * colours are those of the scheme at the time of the call.
 */
#include "features/teams/team_widgets.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include "ui/kit.h"
#include "ui/metrics.h"

namespace m = ui::metrics;

QLabel* tintedBadge(ui::Icon icon, int size, const QString& letter) {
  const QColor accent = ui::Theme::scheme().accent();
  // Twice the pixels at ratio 2: size 40 gives an 80 by 80 pixmap painted in 40 logical units.
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ui::withAlpha(accent, ui::st::states.tint));
  p.drawEllipse(QRectF(0, 0, size, size));
  if (letter.isEmpty()) {
    ui::paintIcon(p, icon, QRectF(size * 0.25, size * 0.25, size * 0.5, size * 0.5), accent);
  } else {
    p.setPen(accent);
    p.setFont(ui::font(ui::TextStyle::TitleMedium, m::bold));
    p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, letter);
  }
  p.end();
  auto* badge = new QLabel;
  badge->setPixmap(pixmap);
  return badge;
}
