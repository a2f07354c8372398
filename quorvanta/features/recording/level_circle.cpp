#include "features/recording/level_circle.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "ui/icons.h"
#include "ui/theme.h"

namespace {

constexpr int kDisc = 120;       // the accent disc's diameter
constexpr int kHaloRest = 140;   // the halo's diameter at silence...
constexpr int kHaloGrowth = 60;  // ...and how much it grows at full level
constexpr int kSymbol = 48;      // the symbol inside the disc
constexpr int kHaloAnimationMs = 200;

}  // namespace

LevelCircle::LevelCircle(QWidget* parent) : QWidget(parent), _halo(new QVariantAnimation(this)) {
  setFixedSize(kHaloRest + kHaloGrowth, kHaloRest + kHaloGrowth);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  _halo->setDuration(kHaloAnimationMs);
  connect(_halo, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _shown = v.toDouble();
    update();
  });
}

void LevelCircle::setLevel(double level) {
  level = std::clamp(level, 0.0, 1.0);
  if (std::abs(level - _target) < 1e-6) return;
  _target = level;
  _halo->stop();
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
  const double haloRadius = (kHaloRest + kHaloGrowth * _shown) / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(ui::withAlpha(accent, 0.1 + 0.25 * _shown));
  p.drawEllipse(centre, haloRadius, haloRadius);
  p.setBrush(accent);
  p.drawEllipse(centre, kDisc / 2.0, kDisc / 2.0);
  ui::paintIcon(p, _paused ? ui::Icon::Pause : ui::Icon::Mic,
                QRectF(centre.x() - kSymbol / 2.0, centre.y() - kSymbol / 2.0, kSymbol, kSymbol),
                ui::Theme::scheme().onAccent());
}
