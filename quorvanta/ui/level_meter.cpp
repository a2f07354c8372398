// The level meter. Usage: see level_meter.h.

#include "ui/level_meter.h"

#include "ui/theme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double kBar = 3.0;
constexpr double kGap = 1.5;
constexpr double kMaxHeight = 32.0;
}  // namespace

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

void LevelMeter::setLevels(const QList<double>& levels) {
  if (levels == _levels) return;
  _levels = levels;
  update();
}

void LevelMeter::setSlotCount(int count) {
  _slots = std::max(1, count);
  updateGeometry();
  update();
}

void LevelMeter::setColor(QColor color) {
  _color = color;
  update();
}

QSize LevelMeter::sizeHint() const { return {int(std::ceil(_slots * (kBar + 2 * kGap))), int(kMaxHeight)}; }

void LevelMeter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QColor base = _color.isValid() ? _color : Theme::scheme().accent();
  const double total = _slots * (kBar + 2 * kGap);
  const double x0 = (width() - total) / 2.0;
  const double cy = height() / 2.0;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (int i = 0; i < _slots; ++i) {
    const bool has = i < _levels.size();
    const double level = has ? std::clamp(_levels[i], 0.0, 1.0) : 0.0;
    const double h = 4.0 + 28.0 * level;
    const int slot = rtl ? _slots - 1 - i : i;
    const QRectF bar(x0 + slot * (kBar + 2 * kGap) + kGap, cy - h / 2, kBar, h);
    p.setBrush(withAlpha(base, has ? 0.85 : 0.2));
    p.drawRoundedRect(bar, 1.5, 1.5);
  }
}

}  // namespace ui
