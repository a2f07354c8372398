// Progress ring and progress bar. Usage: see progress.h.

#include "ui/progress.h"

#include "ui/theme.h"

#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace ui {

// The animation is returned stopped and, once started, loops until it is stopped. `phase` is kept
// as a raw pointer, so it must live as long as `widget`; ProgressRing passes its own member.
QVariantAnimation* spinAnimation(QWidget* widget, double* phase) {
  auto* spin = new QVariantAnimation(widget);
  spin->setStartValue(0.0);
  spin->setEndValue(1.0);
  spin->setDuration(1400);
  spin->setLoopCount(-1);
  QObject::connect(spin, &QVariantAnimation::valueChanged, widget, [widget, phase](const QVariant& v) {
    *phase = v.toDouble();
    widget->update();
  });
  return spin;
}

ProgressRing::ProgressRing(QWidget* parent) : QWidget(parent), _spin(spinAnimation(this, &_phase)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ProgressRing::setDiameter(int px) {
  // A ring asked to be 5 wide becomes 8, the style's minimum.
  _diameter = std::max(st::progressRing.minDiameter, px);
  updateGeometry();
  update();
}

void ProgressRing::setValue(std::optional<double> fraction) {
  if (fraction) fraction = std::clamp(*fraction, 0.0, 1.0);
  _value = fraction;
  updateAnimation();
  update();
}

void ProgressRing::setColor(QColor color) {
  _color = color;
  update();
}

QSize ProgressRing::sizeHint() const { return {_diameter, _diameter}; }

void ProgressRing::showEvent(QShowEvent*) { updateAnimation(); }
void ProgressRing::hideEvent(QHideEvent*) { updateAnimation(); }

// The animation runs only while the ring is visible and has no fraction, so a hidden or
// determinate ring costs no timed repaints. Whatever changes either condition has to call this, as
// show, hide and setValue() do.
void ProgressRing::updateAnimation() {
  const bool spin = isVisible() && !_value;
  if (spin && _spin->state() != QAbstractAnimation::Running) _spin->start();
  if (!spin && _spin->state() == QAbstractAnimation::Running) _spin->stop();
}

void ProgressRing::paintRing(QPainter& p, const QRectF& rect, const QColor& color, double phase,
                             std::optional<double> fraction, double stroke) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // A pen is centred on its path, so half the stroke comes off each side to keep the line inside
  // `rect`.
  const QRectF r = rect.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
  if (fraction) {
    QColor track = color;
    track.setAlphaF(0.2f);
    p.setPen(QPen(track, stroke, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(r);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree: 90 * 16 is twelve o'clock and a negative span runs
    // clockwise, so 0.25 gives -1440, a quarter turn.
    p.drawArc(r, 90 * 16, -int(std::lround(*fraction * 360 * 16)));
  } else {
    // The arc grows and shrinks while the whole ring turns.
    const double sweep = 60 + 210 * (0.5 - 0.5 * std::cos(phase * 2 * 3.14159265358979));
    // One cycle turns the ring twice while the sweep goes from 60° to 270° at phase 0.5 and back.
    // The sine is zero at both ends, so phase 1 (-630°) meets phase 0 (90°) without a jump.
    const double start = 90 - phase * 720 - sweep / 2 * std::sin(phase * 3.14159265358979);
    p.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(r, int(std::lround(start * 16)), -int(std::lround(sweep * 16)));
  }
  p.restore();
}

void ProgressRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const double d = std::min(width(), height());
  const QRectF r((width() - d) / 2, (height() - d) / 2, d, d);
  const QColor c = _color.isValid() ? _color : Theme::scheme().primary();
  paintRing(p, r, c, _phase, _value, std::max(st::progressRing.minStroke, d / st::progressRing.strokeDivisor));
}

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(st::progressBar.height);
}

void ProgressBar::setValue(double fraction) {
  // NaN and both infinities count as 0, so positive infinity empties the bar.
  fraction = std::clamp(std::isfinite(fraction) ? fraction : 0.0, 0.0, 1.0);
  if (fraction == _value) return;
  _value = fraction;
  update();
}

void ProgressBar::setColor(QColor color) {
  _color = color;
  update();
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = _color.isValid() ? _color : Theme::scheme().primary();
  const QRectF all = rect();
  const double radius = all.height() / 2;
  QColor track = Theme::scheme().surfaceContainerHighest();
  p.setPen(Qt::NoPen);
  p.setBrush(track);
  p.drawRoundedRect(all, radius, radius);
  if (_value > 0) {
    // The filled part is at least as wide as it is high, which keeps its ends round: at 160 × 4, a
    // value of 0.01 would be 1.6 wide and is drawn 4 wide.
    const double w = std::max(all.height(), all.width() * _value);
    QRectF done(all.left(), all.top(), w, all.height());
    if (layoutDirection() == Qt::RightToLeft) done.moveRight(all.right());
    p.setBrush(c);
    p.drawRoundedRect(done, radius, radius);
  }
}

}  // namespace ui
