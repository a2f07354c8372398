/*
 * Marks the edges of a horizontally scrolling area beyond which more content lies, with a fade and
 * a chevron. The hint is a transparent child laid over the area: an event filter keeps it at the
 * area's size, and the scroll bar's signals make it repaint. Each paint reads the bar's value and
 * maximum afresh, so no scroll state is stored.
 */
#include "features/recording/scroll_hint.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

#include "ui/icons.h"
#include "ui/metrics.h"
#include "ui/theme.h"

namespace m = ui::metrics;

namespace {

constexpr int kScrollFadeWidth = 36;  // the fade at a scrolling row's edge

}  // namespace

namespace {}  // namespace

ScrollHint::ScrollHint(QAbstractScrollArea* area) : QWidget(area), _area(area) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  area->installEventFilter(this);
  QScrollBar* bar = area->horizontalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
  connect(bar, &QScrollBar::rangeChanged, this, qOverload<>(&QWidget::update));
  setGeometry(area->rect());
  raise();
}

bool ScrollHint::moreBefore() const { return _area->horizontalScrollBar()->value() > 0; }

// With a maximum of 300, value 0 marks only the end, 120 both edges and 300 only the start. A row
// that fits has a maximum of 0, so nothing is painted.
bool ScrollHint::moreAfter() const {
  const QScrollBar* bar = _area->horizontalScrollBar();
  return bar->value() < bar->maximum();
}

bool ScrollHint::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _area && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
    // Qt does not resize a child along with its parent unless a layout does.
    setGeometry(_area->rect());
    raise();
  }
  // The event is only observed: the base class returns false, so the area still handles it.
  return QWidget::eventFilter(watched, event);
}

void ScrollHint::paintEvent(QPaintEvent*) {
  const bool rtl = _area->layoutDirection() == Qt::RightToLeft;
  // The scroll value counts from the start of the row, which is the right edge in RTL.
  const bool left = rtl ? moreAfter() : moreBefore();
  const bool right = rtl ? moreBefore() : moreAfter();
  if (!left && !right) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor surface = ui::Theme::scheme().surface();
  const QColor icon = ui::Theme::scheme().onSurfaceVariant();
  const auto edge = [&](bool atLeft) {
    const QRectF band = atLeft ? QRectF(0, 0, kScrollFadeWidth, height())
                               : QRectF(width() - kScrollFadeWidth, 0, kScrollFadeWidth, height());
    QLinearGradient fade(band.left(), 0, band.right(), 0);
    fade.setColorAt(atLeft ? 0.0 : 1.0, surface);
    // The right band mirrors the left one's stops, so both are opaque at the outer edge and clear
    // towards the content.
    fade.setColorAt(atLeft ? 0.6 : 0.4, ui::withAlpha(surface, 0.85));
    fade.setColorAt(atLeft ? 1.0 : 0.0, ui::withAlpha(surface, 0.0));
    p.fillRect(band, fade);
    const QRectF chevron(atLeft ? band.left() : band.right() - m::smallIconSize,
                         band.center().y() - m::smallIconSize / 2.0, m::smallIconSize, m::smallIconSize);
    ui::paintIcon(p, ui::Icon::ChevronRight, chevron, icon, /*mirrored=*/atLeft);
  };
  if (left) edge(true);
  if (right) edge(false);
}
