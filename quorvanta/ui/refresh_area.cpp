// Pull-to-refresh for mouse and keyboard. Usage: see refresh_area.h.

#include "ui/refresh_area.h"
#include "ui/metrics.h"

#include "ui/accessibility.h"
#include "ui/buttons.h"
#include "ui/progress.h"
#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>

namespace m = ui::metrics;

namespace ui {

namespace {

constexpr double kThreshold = st::refreshArea.threshold;  // pixels of pull that start a refresh

// The round puck that carries the ring.
class Indicator : public QWidget {
 public:
  explicit Indicator(QWidget* parent) : QWidget(parent), ring(new ProgressRing(this)) {
    const RefreshAreaStyle& dims = st::refreshArea;
    setFixedSize(dims.puckBox, dims.puckBox);
    ring->setDiameter(dims.ring);
    // The ring is placed by hand because the puck has no layout.
    ring->setGeometry((width() - dims.ring) / 2, (height() - dims.ring) / 2 - dims.ringRaise, dims.ring, dims.ring);
  }
  ProgressRing* ring;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const RefreshAreaStyle& dims = st::refreshArea;
    const QRectF puck(dims.puckLeft, dims.puckTop, dims.puck, dims.puck);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawEllipse(puck.translated(0, dims.shadowDrop));
    p.setBrush(Theme::scheme().surfaceContainerHigh());
    p.drawEllipse(puck);
  }
};

// The retry button's frame: a notification named by the failure's text, as a message bar is, so a
// screen reader says the failure as it appears, with the button inside it.
class FailureNotice : public QWidget {
  Q_OBJECT
 public:
  explicit FailureNotice(QWidget* parent) : QWidget(parent) {
    setAccessibleRole(this, QAccessible::Notification);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(m::noMargins);
  }
};

// The text a widget shows: a label's, else its accessible name.
QString shownText(const QWidget* widget) {
  if (!widget) return {};
  if (const auto* text = qobject_cast<const QLabel*>(widget)) return text->text();
  return widget->accessibleName();
}

}  // namespace

RefreshArea::RefreshArea(QAbstractScrollArea* scroll, QWidget* parent)
    : QWidget(parent),
      _scroll(scroll),
      _indicator(new Indicator(this)),
      _wheelIdle(new QTimer(this)),
      _springBack(new QVariantAnimation(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(m::noMargins);
  layout->addWidget(scroll);
  _indicator->hide();
  // Wheel and mouse events for the scrolled view arrive at its viewport, so the pull gesture is
  // read there, in eventFilter().
  scroll->viewport()->installEventFilter(this);
  _wheelIdle->setSingleShot(true);
  // A wheel has no release event, so 300 ms without another step counts as letting go.
  _wheelIdle->setInterval(300);
  connect(_wheelIdle, &QTimer::timeout, this, &RefreshArea::release);
  _springBack->setDuration(180);
  _springBack->setEasingCurve(QEasingCurve::OutCubic);
  // The spring-back goes through setPull(), so the puck's place, its visibility and the ring's
  // fraction shrink together.
  connect(_springBack, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setPull(v.toDouble()); });
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WindowShortcut);
  connect(f5, &QShortcut::activated, this, &RefreshArea::trigger);
}

// The search starts at `widget` itself, so an area passed in is its own answer; null gives null.
RefreshArea* RefreshArea::containing(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* area = qobject_cast<RefreshArea*>(w)) return area;
  return nullptr;
}

void RefreshArea::setOnRefresh(std::function<QCoro::Task<>()> callback) { _onRefresh = std::move(callback); }

bool RefreshArea::isIndicatorShown() const { return _indicator->isVisible(); }

bool RefreshArea::atTop() const {
  const QScrollBar* bar = _scroll->verticalScrollBar();
  return !bar || bar->value() <= bar->minimum();
}

// At no pull the puck sits wholly above the top edge. It then comes down 0.8 pixels for each pixel
// pulled and stops following at 1.3 times the threshold. `_refreshing` has to be set before the
// call for the puck to take its resting place.
void RefreshArea::placeIndicator() {
  const int y = _refreshing ? st::refreshArea.refreshingTop
                            : int(-_indicator->height() + std::min(_pull, kThreshold * 1.3) * 0.8);
  _indicator->move((width() - _indicator->width()) / 2, y);
}

// Pulls are ignored during a refresh, which owns the puck and its spinning ring. Otherwise the
// ring shows the share of the threshold reached, and is full from the threshold on.
void RefreshArea::setPull(double px) {
  if (_refreshing) return;
  _pull = std::max(0.0, px);
  auto* ring = static_cast<Indicator*>(_indicator)->ring;
  ring->setValue(std::min(1.0, _pull / kThreshold));
  _indicator->setVisible(_pull > 0.5);
  _indicator->raise();
  placeIndicator();
}

// Ends a pull, called on the button's release or when the wheel falls idle: a pull that reached
// the threshold asks for a refresh, a shorter one glides back to zero.
void RefreshArea::release() {
  if (_refreshing) return;
  if (_pull >= kThreshold) {
    trigger();
    return;
  }
  _springBack->stop();
  _springBack->setStartValue(_pull);
  _springBack->setEndValue(0.0);
  _springBack->start();
}

// The gate for what the user starts: F5, a pull and the retry button all come through here. Code
// that calls refresh() directly skips the checks for visibility and open layers.
void RefreshArea::trigger() {
  if (_refreshing || !isVisible()) return;
  // Not underneath an open sheet or dialog.
  for (QWidget* layer : window()->findChildren<QWidget*>(QStringLiteral("qvOverlay"), Qt::FindDirectChildrenOnly))
    if (layer->isVisible()) return;
  refresh();  // runs on; its task ends by itself
}

QCoro::Task<> RefreshArea::refresh() {
  if (_refreshing || !_onRefresh) co_return;
  // The area may be destroyed while the callback is awaited, so after that point it is reached
  // only through this guard.
  QPointer<RefreshArea> guard(this);
  auto callback = _onRefresh;  // kept alive in this frame while it is awaited
  // Both are stopped because a refresh may end sooner than they would: a spring-back still running
  // would then call setPull() again and bring the puck back.
  _springBack->stop();
  _wheelIdle->stop();
  // Set before anything is awaited, so a second call in the meantime returns at once.
  _refreshing = true;
  // Written directly, since setPull() does nothing once `_refreshing` is set.
  _pull = 0;
  auto* ring = static_cast<Indicator*>(_indicator)->ring;
  ring->setValue(std::nullopt);
  _indicator->show();
  _indicator->raise();
  placeIndicator();
  emit refreshStarted();
  auto finish = [guard] {
    if (!guard) return;
    // Cleared before the signal, so a slot of refreshFinished() can start another refresh.
    guard->_refreshing = false;
    guard->_indicator->hide();
    emit guard->refreshFinished();
  };
  try {
    co_await callback();
  } catch (...) {
    // A failing callback must also take the puck away and free the area for the next refresh; the
    // exception then goes on to whoever awaits the task.
    finish();
    throw;
  }
  finish();
}

void RefreshArea::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) {
    trigger();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void RefreshArea::resizeEvent(QResizeEvent*) {
  placeIndicator();
  placeRetry();
}

// isHidden() asks only whether the notice itself was hidden, so the button is also returned while
// the page around it is not yet on screen.
QAbstractButton* RefreshArea::retryButton() const { return _notice && !_notice->isHidden() ? _retry : nullptr; }

void RefreshArea::offerRetry(const QString& text, QWidget* beside) {
  QPointer<QWidget> guard(beside);
  // The filter lets eventFilter() move the button whenever the text beside it moves, resizes,
  // shows or hides.
  if (beside && !text.isEmpty()) beside->installEventFilter(this);
  offerRetry(text, [this, guard]() -> QRect {
    // An empty rectangle makes placeRetry() fall back to the middle of the area.
    if (!guard || !guard->isVisible()) return {};
    return QRect(mapFromGlobal(guard->mapToGlobal(QPoint(0, 0))), guard->size());
  });
  // Set last, because the overload called above clears it.
  _failureText = beside;
}

void RefreshArea::offerRetry(const QString& text, std::function<QRect()> where, const QString& said) {
  _retryWhere = std::move(where);
  _failureText = nullptr;
  _said = said;
  if (text.isEmpty()) {
    if (_notice) _notice->hide();
    // Forgetting the last announcement lets the same failure be announced again if it returns
    // after the retry was withdrawn.
    _announced.clear();
    return;
  }
  if (!_notice) {
    _notice = new FailureNotice(this);
    auto* button = new Button(text, Button::Variant::Outlined);
    button->setIcon(Icon::Refresh);
    _notice->layout()->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, &RefreshArea::trigger);
    // It stays under the error's text while the area scrolls or its content is laid out anew.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &RefreshArea::placeRetry);
    _retry = button;
  }
  _retry->setText(text);
  _notice->show();
  _notice->raise();
  _indicator->raise();
  placeRetry();
  // The error's text may take its place, and be set, only once its page is laid out.
  QTimer::singleShot(0, this, [this] {
    placeRetry();
    announceFailure();
  });
}

// Reads the text as late as possible and announces it once: repeated offers with the same words
// stay silent until an empty offer clears `_announced`. The name is set before the alert, so a
// screen reader finds it there.
void RefreshArea::announceFailure() {
  if (!_notice || _notice->isHidden()) return;
  const QString text = _failureText ? shownText(_failureText) : _said;
  if (text.isEmpty() || text == _announced) return;
  _announced = text;
  _notice->setAccessibleName(text);
  QAccessibleEvent alert(_notice, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

void RefreshArea::placeRetry() {
  if (!_notice || _notice->isHidden()) return;
  const QSize size = _notice->sizeHint();
  const QRect beside = _retryWhere ? _retryWhere() : QRect();
  const QPoint centre =
      beside.isEmpty() ? rect().center()
                       : QPoint(beside.center().x(), beside.bottom() + st::refreshArea.retryGap + size.height() / 2);
  QRect r(QPoint(centre.x() - size.width() / 2, centre.y() - size.height() / 2), size);
  // Keeps the notice inside the area: in one 300 wide, a notice 120 wide centred on x = 20 would
  // start at -40 and is moved to 0. The inner max() keeps the upper bound from falling below 0
  // when the notice is larger than the area.
  r.moveLeft(std::clamp(r.left(), 0, std::max(0, width() - r.width())));
  r.moveTop(std::clamp(r.top(), 0, std::max(0, height() - r.height())));
  _notice->setGeometry(r);
}

bool RefreshArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _scroll->viewport()) {
    // The error's text beside the retry button moved, or came or went.
    if (_notice && (event->type() == QEvent::Move || event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                    event->type() == QEvent::Hide))
      placeRetry();
    return QWidget::eventFilter(watched, event);
  }
  // The view has its new size now, and lays its content out anew a moment later.
  if (_notice && event->type() == QEvent::Resize) {
    placeRetry();
    QTimer::singleShot(0, this, &RefreshArea::placeRetry);
  }
  // During a refresh the view scrolls and takes clicks as usual; only the pull gesture is off.
  if (_refreshing) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // Touchpads that report pixels are followed exactly; otherwise one wheel notch of 120 units
      // counts as 40 pixels.
      const double dy =
          !wheel->pixelDelta().isNull() ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0 * 40.0;
      // With a pull under way, turning the wheel back also lands here, so it first takes the pull
      // back before the view scrolls.
      if (atTop() && (dy > 0 || _pull > 0)) {
        _springBack->stop();
        setPull(_pull + dy);
        // The wheel refreshes as soon as the threshold is reached, while a mouse drag waits for
        // the button's release.
        if (_pull >= kThreshold) {
          trigger();
        } else {
          _wheelIdle->start();
        }
        return true;
      }
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() == Qt::LeftButton && atTop()) {
        // Only a press made at the top can become a pull. The event is passed on, so clicks still
        // work.
        _mouseDown = true;
        _pressY = me->position().y();
      }
      break;
    }
    case QEvent::MouseMove:
      if (_mouseDown) {
        auto* me = static_cast<QMouseEvent*>(event);
        const double dy = me->position().y() - _pressY;
        // The first 8 pixels are slack, so a click with a slight slip pulls nothing, and the rest
        // counts at 0.7: a drag of 58 gives a pull of 35. Once a pull exists, moving back is
        // followed down to zero.
        if (dy > 8 || _pull > 0) setPull(std::max(0.0, dy - 8) * 0.7);
      }
      break;
    case QEvent::MouseButtonRelease:
      if (_mouseDown) {
        _mouseDown = false;
        if (_pull > 0) release();
      }
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ui

#include "refresh_area.moc"
