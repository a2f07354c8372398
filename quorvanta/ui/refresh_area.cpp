// Pull-to-refresh for mouse and keyboard. Usage: see refresh_area.h.

#include "ui/refresh_area.h"

#include "ui/progress.h"
#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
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

namespace ui {

namespace {

constexpr double kThreshold = 96;  // pixels of pull that start a refresh
constexpr int kPuck = 40;

// The round puck that carries the ring.
class Indicator : public QWidget {
 public:
  explicit Indicator(QWidget* parent) : QWidget(parent), ring(new ProgressRing(this)) {
    setFixedSize(kPuck + 8, kPuck + 8);
    ring->setDiameter(22);
    ring->setGeometry((width() - 22) / 2, (height() - 22) / 2 - 1, 22, 22);
  }
  ProgressRing* ring;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF puck(4, 3, kPuck, kPuck);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawEllipse(puck.translated(0, 1.5));
    p.setBrush(Theme::scheme().surfaceContainerHigh());
    p.drawEllipse(puck);
  }
};

}  // namespace

RefreshArea::RefreshArea(QAbstractScrollArea* scroll, QWidget* parent)
    : QWidget(parent),
      m_scroll(scroll),
      m_indicator(new Indicator(this)),
      m_wheelIdle(new QTimer(this)),
      m_springBack(new QVariantAnimation(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  m_indicator->hide();
  scroll->viewport()->installEventFilter(this);
  m_wheelIdle->setSingleShot(true);
  m_wheelIdle->setInterval(300);
  connect(m_wheelIdle, &QTimer::timeout, this, &RefreshArea::release);
  m_springBack->setDuration(180);
  m_springBack->setEasingCurve(QEasingCurve::OutCubic);
  connect(m_springBack, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setPull(v.toDouble()); });
  auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WindowShortcut);
  connect(f5, &QShortcut::activated, this, &RefreshArea::trigger);
}

void RefreshArea::setOnRefresh(std::function<QCoro::Task<>()> callback) { m_onRefresh = std::move(callback); }

bool RefreshArea::isIndicatorShown() const { return m_indicator->isVisible(); }

bool RefreshArea::atTop() const {
  const QScrollBar* bar = m_scroll->verticalScrollBar();
  return !bar || bar->value() <= bar->minimum();
}

void RefreshArea::placeIndicator() {
  const int y = m_refreshing ? 16 : int(-m_indicator->height() + std::min(m_pull, kThreshold * 1.3) * 0.8);
  m_indicator->move((width() - m_indicator->width()) / 2, y);
}

void RefreshArea::setPull(double px) {
  if (m_refreshing) return;
  m_pull = std::max(0.0, px);
  auto* ring = static_cast<Indicator*>(m_indicator)->ring;
  ring->setValue(std::min(1.0, m_pull / kThreshold));
  m_indicator->setVisible(m_pull > 0.5);
  m_indicator->raise();
  placeIndicator();
}

void RefreshArea::release() {
  if (m_refreshing) return;
  if (m_pull >= kThreshold) {
    trigger();
    return;
  }
  m_springBack->stop();
  m_springBack->setStartValue(m_pull);
  m_springBack->setEndValue(0.0);
  m_springBack->start();
}

void RefreshArea::trigger() {
  if (m_refreshing || !isVisible()) return;
  // Not underneath an open sheet or dialog.
  for (QWidget* layer : window()->findChildren<QWidget*>(QStringLiteral("qvOverlay"), Qt::FindDirectChildrenOnly))
    if (layer->isVisible()) return;
  refresh();  // runs on; its task ends by itself
}

QCoro::Task<> RefreshArea::refresh() {
  if (m_refreshing || !m_onRefresh) co_return;
  QPointer<RefreshArea> guard(this);
  auto callback = m_onRefresh;  // kept alive in this frame while it is awaited
  m_springBack->stop();
  m_wheelIdle->stop();
  m_refreshing = true;
  m_pull = 0;
  auto* ring = static_cast<Indicator*>(m_indicator)->ring;
  ring->setValue(std::nullopt);
  m_indicator->show();
  m_indicator->raise();
  placeIndicator();
  emit refreshStarted();
  auto finish = [guard] {
    if (!guard) return;
    guard->m_refreshing = false;
    guard->m_indicator->hide();
    emit guard->refreshFinished();
  };
  try {
    co_await callback();
  } catch (...) {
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

void RefreshArea::resizeEvent(QResizeEvent*) { placeIndicator(); }

bool RefreshArea::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_scroll->viewport() || m_refreshing) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const double dy =
          !wheel->pixelDelta().isNull() ? wheel->pixelDelta().y() : wheel->angleDelta().y() / 120.0 * 40.0;
      if (atTop() && (dy > 0 || m_pull > 0)) {
        m_springBack->stop();
        setPull(m_pull + dy);
        if (m_pull >= kThreshold) {
          trigger();
        } else {
          m_wheelIdle->start();
        }
        return true;
      }
      break;
    }
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() == Qt::LeftButton && atTop()) {
        m_mouseDown = true;
        m_pressY = me->position().y();
      }
      break;
    }
    case QEvent::MouseMove:
      if (m_mouseDown) {
        auto* me = static_cast<QMouseEvent*>(event);
        const double dy = me->position().y() - m_pressY;
        if (dy > 8 || m_pull > 0) setPull(std::max(0.0, dy - 8) * 0.7);
      }
      break;
    case QEvent::MouseButtonRelease:
      if (m_mouseDown) {
        m_mouseDown = false;
        if (m_pull > 0) release();
      }
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ui
