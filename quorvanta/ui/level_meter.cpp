// The level meter. Usage: see level_meter.h.

#include "ui/level_meter.h"

#include "ui/theme.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double kBar = st::levelMeter.barWidth;
constexpr double kGap = st::levelMeter.barGap;
constexpr double kMaxHeight = st::levelMeter.quietHeight + st::levelMeter.growth;
}  // namespace

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

void LevelMeter::setLevels(const QList<double>& levels) {
  // Setting equal levels again costs no repaint.
  if (levels == _levels) return;
  _levels = levels;
  update();
}

void LevelMeter::setSlotCount(int count) {
  // At least one slot is kept. The size hint depends on the count, so the layout has to be told as
  // well.
  _slots = std::max(1, count);
  updateGeometry();
  update();
}

void LevelMeter::setColor(QColor color) {
  _color = color;
  update();
}

// A slot is 3 + 2 * 1.5 = 6 px wide, so 36 slots ask for 216 by 32 px.
QSize LevelMeter::sizeHint() const { return {int(std::ceil(_slots * (kBar + 2 * kGap))), int(kMaxHeight)}; }

void LevelMeter::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // The accent is looked up at each paint, so a meter without its own colour follows the theme.
  const QColor base = _color.isValid() ? _color : Theme::scheme().accent();
  const double total = _slots * (kBar + 2 * kGap);
  const double x0 = (width() - total) / 2.0;
  const double cy = height() / 2.0;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (int i = 0; i < _slots; ++i) {
    const bool has = i < _levels.size();
    // Levels outside 0 to 1 are clamped; a level of 0.5 gives a bar 4 + 28 * 0.5 = 18 px high.
    const double level = has ? std::clamp(_levels[i], 0.0, 1.0) : 0.0;
    const double h = st::levelMeter.quietHeight + st::levelMeter.growth * level;
    // Right to left, entry 0 takes the last slot, so the row starts at the right.
    const int slot = rtl ? _slots - 1 - i : i;
    const QRectF bar(x0 + slot * (kBar + 2 * kGap) + kGap, cy - h / 2, kBar, h);
    p.setBrush(withAlpha(base, has ? 0.85 : 0.2));
    p.drawRoundedRect(bar, st::levelMeter.radius, st::levelMeter.radius);
  }
}

}  // namespace ui
