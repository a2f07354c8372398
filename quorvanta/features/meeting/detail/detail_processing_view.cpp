/*
 * Paints the waiting page's progress bar and fills the texts beneath it. ProcessingView::show()
 * takes a ready-made ProcessingState and passes its fraction to the bar, which has two animations:
 * `_move` drives `_shown` towards a known fraction, and `_sweep` belongs to `_phase` for an
 * unknown one. setFraction() stops the animation it doesn't need, and paintEvent() looks at
 * `_target` to decide which of the two values to draw.
 */
#include "features/meeting/detail/detail_processing_view.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "api/models/processing_progress.h"
#include "l10n/eta_text.h"
#include "l10n/l10n.h"
#include "ui/kit.h"
#include "ui/metrics.h"
#include "ui/navigator.h"

namespace m = ui::metrics;

namespace {
constexpr int kMoveMs = 900;
}  // namespace

ProcessingBar::ProcessingBar(QWidget* parent)
    : QWidget(parent), _move(new QVariantAnimation(this)), _sweep(ui::spinAnimation(this, &_phase)) {
  _move->setDuration(kMoveMs);
  _move->setEasingCurve(QEasingCurve::OutCubic);
  connect(_move, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _shown = v.toDouble();
    update();
  });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ProcessingBar::sizeHint() const { return {m::progressColumn, m::progressBarHeight}; }

void ProcessingBar::setFraction(std::optional<double> fraction) {
  // Clamped before anything else, so the comparison with `_target` and the painted width both work
  // on a value from 0 to 1.
  if (fraction) fraction = std::clamp(*fraction, 0.0, 1.0);
  if (!fraction) {
    _target.reset();
    _move->stop();
    // A sweep already under way is left alone; starting it anew on each refresh would throw it
    // back to its beginning.
    if (_sweep->state() != QAbstractAnimation::Running) _sweep->start();
    update();
    return;
  }
  _sweep->stop();
  // The same target again must not restart the move, or repeated refreshes would keep resetting
  // its easing.
  if (_target == fraction && !_first) return;
  _target = fraction;
  // Sweeping doesn't use up `_first`, so the first real fraction appears at once even after a
  // sweep.
  if (_first) {
    _first = false;
    _shown = *fraction;
    update();
    return;
  }
  // The new move begins at the value on screen: a move from 0.2 to 0.4 interrupted at 0.3 goes on
  // from 0.3 without a jump.
  _move->stop();
  _move->setStartValue(_shown);
  _move->setEndValue(*fraction);
  _move->start();
}

void ProcessingBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ui::Scheme& s = ui::Theme::scheme();
  const QRectF all = rect();
  const double radius = all.height() / 2;
  p.setPen(Qt::NoPen);
  p.setBrush(s.surfaceContainerHighest());
  p.drawRoundedRect(all, radius, radius);
  p.setBrush(s.accent());
  QRectF fill;
  if (_target) {
    // Never narrower than the bar is high, so the rounded ends still form a full circle at
    // fraction 0.
    fill = QRectF(all.left(), all.top(), std::max(all.height(), all.width() * _shown), all.height());
  } else {
    // The sweeping piece is 30% of the width. On a bar 100 wide its left edge runs from -30 to
    // 100, so it enters and leaves fully, and the intersection trims what lies outside.
    const double w = all.width() * 0.3;
    fill = QRectF(all.left() - w + (all.width() + w) * _phase, all.top(), w, all.height()).intersected(all);
  }
  // Mirrors the fill: its gap from the left edge becomes the same gap from the right edge.
  if (layoutDirection() == Qt::RightToLeft) fill.moveRight(all.right() - (fill.left() - all.left()));
  if (!fill.isEmpty()) p.drawRoundedRect(fill, radius, radius);
}

ProcessingView::ProcessingView(Page* page, QWidget* parent) : QWidget(parent) {
  const auto texts = l10n(page);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(m::noMargins);
  outer->setSpacing(m::none);
  auto* column = new QWidget;
  column->setMaximumWidth(m::progressColumn);
  auto* box = new QVBoxLayout(column);
  box->setContentsMargins(m::sides(m::dialogPadding, m::none, m::dialogPadding));
  box->setSpacing(m::rowGap);
  _bar = new ProcessingBar;
  _bar->setAccessibleName(texts->workingOnIt());
  box->addWidget(_bar);
  box->addSpacing(m::itemGap);
  // Labels are added to the column as they are made, so the order of the calls is their order on
  // screen.
  auto centred = [&](QLabel* l) {
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    box->addWidget(l);
    return l;
  };
  _headline = centred(ui::label(QString(), ui::TextStyle::TitleLarge));
  ui::setTextStyle(_headline, ui::TextStyle::TitleLarge, m::bold);
  _eta = centred(ui::label(QString(), ui::TextStyle::TitleSmall));
  ui::setTextColor(_eta, ui::ColorRole::Accent);
  _body = centred(ui::label(QString(), ui::TextStyle::BodyMedium));
  ui::setTextColor(_body, ui::ColorRole::OnSurfaceVariant);
  _worked = centred(ui::label(QString(), ui::TextStyle::BodySmall));
  ui::setTextColor(_worked, ui::ColorRole::OnSurfaceVariant);

  // Stretches of 2 above and 3 below place the column a little above the middle.
  outer->addStretch(2);
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(column, 1);
  row->addStretch();
  outer->addLayout(row);
  outer->addStretch(3);
}

// This overload hides QWidget::show() for callers that hold a ProcessingView; setVisible(true)
// still reaches it.
void ProcessingView::show(const ProcessingState& state, const AppLocalizations& l10n) {
  using H = ProcessingState::Headline;
  _bar->setFraction(state.fraction);
  switch (state.headline) {
    case H::Later:
      _headline->setText(l10n.queuedOvernightHeadline());
      _body->setText(l10n.queuedOvernightBody());
      break;
    case H::Long:
      _headline->setText(l10n.processingLongHeadline(fmtDuration(l10n, state.minutes)));
      _body->setText(l10n.processingLongBody());
      break;
    case H::Short:
      _headline->setText(l10n.transcribingAndWriting());
      _body->setText(l10n.processingShortBody());
      break;
  }
  const std::optional<QString> eta = etaLabel(state.liveEta);
  _eta->setVisible(eta.has_value());
  _eta->setText(eta.value_or(QString()));
  // Hidden at 0, which stands both for the first minute and for an unknown start.
  _worked->setVisible(state.workedMinutes > 0);
  _worked->setText(state.workedMinutes > 0 ? l10n.workingForMin(state.workedMinutes) : QString());
}
