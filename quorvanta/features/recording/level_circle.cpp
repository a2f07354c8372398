/*
 * Draws the level as a halo that glides to each new value behind a fixed disc. setLevel stores the
 * value in _target and starts the animation, whose steps write _shown and ask for a repaint;
 * paintEvent reads only _shown, the paused flag and the theme's colours.
 */
#include "features/recording/level_circle.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "ui/icons.h"
#include "ui/metrics.h"
#include "ui/theme.h"

namespace m = ui::metrics;

namespace {

// The recording's level: the accent disc, the halo around it at silence and how much the halo
// grows at full level, and the symbol inside the disc.
constexpr int kLevelDiscSize = 120;
constexpr int kLevelHaloSize = 140;
constexpr int kLevelHaloGrowth = 60;
constexpr int kLevelSymbolSize = 48;

constexpr int kHaloAnimationMs = 200;

}  // namespace

LevelCircle::LevelCircle(QWidget* parent) : QWidget(parent), _halo(new QVariantAnimation(this)) {
  // 140 + 60 = 200, the halo's diameter at full level, so it is never clipped and the layout does
  // not move with the sound.
  setFixedSize(kLevelHaloSize + kLevelHaloGrowth, kLevelHaloSize + kLevelHaloGrowth);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  _halo->setDuration(kHaloAnimationMs);
  connect(_halo, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _shown = v.toDouble();
    update();
  });
}

void LevelCircle::setLevel(double level) {
  level = std::clamp(level, 0.0, 1.0);
  // A repeated level must not restart the animation already on its way to it.
  if (std::abs(level - _target) < 1e-6) return;
  _target = level;
  _halo->stop();
  // Starting from the value on screen, not from the old target, avoids a jump when a level arrives
  // in mid-animation.
  _halo->setStartValue(_shown);
  _halo->setEndValue(level);
  _halo->start();
}

void LevelCircle::setPaused(bool paused) {
  if (_paused == paused) return;
  _paused = paused;
  update();
}

void LevelCircle::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = ui::Theme::scheme().accent();
  const QPointF centre = QRectF(rect()).center();
  // At level 0.5 the radius is (140 + 30) / 2 = 85, and the opacity below is 0.1 + 0.125 = 0.225.
  const double haloRadius = (kLevelHaloSize + kLevelHaloGrowth * _shown) / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(ui::withAlpha(accent, 0.1 + 0.25 * _shown));
  p.drawEllipse(centre, haloRadius, haloRadius);
  p.setBrush(accent);
  p.drawEllipse(centre, kLevelDiscSize / 2.0, kLevelDiscSize / 2.0);
  ui::paintIcon(p, _paused ? ui::Icon::Pause : ui::Icon::Mic,
                QRectF(centre.x() - kLevelSymbolSize / 2.0, centre.y() - kLevelSymbolSize / 2.0, kLevelSymbolSize,
                       kLevelSymbolSize),
                ui::Theme::scheme().onAccent());
}
