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

constexpr int kHaloAnimationMs = 200;

}  // namespace

LevelCircle::LevelCircle(QWidget* parent) : QWidget(parent), _halo(new QVariantAnimation(this)) {
  setFixedSize(m::levelHaloSize + m::levelHaloGrowth, m::levelHaloSize + m::levelHaloGrowth);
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
  const double haloRadius = (m::levelHaloSize + m::levelHaloGrowth * _shown) / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(ui::withAlpha(accent, 0.1 + 0.25 * _shown));
  p.drawEllipse(centre, haloRadius, haloRadius);
  p.setBrush(accent);
  p.drawEllipse(centre, m::levelDiscSize / 2.0, m::levelDiscSize / 2.0);
  ui::paintIcon(p, _paused ? ui::Icon::Pause : ui::Icon::Mic,
                QRectF(centre.x() - m::levelSymbolSize / 2.0, centre.y() - m::levelSymbolSize / 2.0, m::levelSymbolSize,
                       m::levelSymbolSize),
                ui::Theme::scheme().onAccent());
}
