// The transient message bar. Usage: see message_bar.h.

#include "ui/message_bar.h"

#include "ui/buttons.h"
#include "ui/navigator.h"
#include "ui/overlay.h"
#include "ui/sizes.h"
#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace ui {

namespace {
const QString kObjectName = QStringLiteral("qvMessageBar");
constexpr int kMargin = 12;
constexpr int kMinHeight = 48;
}  // namespace

QWidget* MessageBar::ownerOf(QWidget* anchor) {
  if (!anchor) return nullptr;
  if (Overlay* layer = Overlay::containing(anchor)) return layer;
  QWidget* window = anchor->window();
  for (QWidget* w = anchor; w && w != window; w = w->parentWidget())
    if (qobject_cast<Navigator*>(w->parentWidget())) return w;
  // Shown for the window (a page that is closing hands its message on): the pages' area.
  if (auto* navigator = qobject_cast<Navigator*>(anchor)) return navigator;
  if (auto* navigator = window->findChild<Navigator*>()) return navigator;
  return window;
}

MessageBar* MessageBar::showMessage(QWidget* anchor, const QString& text, const QString& actionText,
                                    std::function<void()> action, int durationMs) {
  if (!anchor) return nullptr;
  QWidget* window = anchor->window();
  if (MessageBar* old = current(window)) old->dismiss();
  auto* bar = new MessageBar(window, ownerOf(anchor), text, actionText, std::move(action), durationMs);
  return bar;
}

MessageBar* MessageBar::current(QWidget* anchor) {
  if (!anchor) return nullptr;
  for (auto* bar : anchor->window()->findChildren<MessageBar*>(kObjectName, Qt::FindDirectChildrenOnly))
    if (!bar->m_dismissed) return bar;
  return nullptr;
}

MessageBar::MessageBar(QWidget* window, QWidget* owner, const QString& text, const QString& actionText,
                       std::function<void()> action, int durationMs)
    : QWidget(window),
      m_window(window),
      m_owner(owner),
      m_label(label(text, TextStyle::BodyMedium)),
      m_callback(std::move(action)),
      m_timer(new QTimer(this)) {
  setObjectName(kObjectName);
  m_label->setWordWrap(true);
  setTextColor(m_label, ColorRole::InverseOnSurface);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 6, 8, 6);
  row->setSpacing(4);
  row->addWidget(m_label, 1);
  if (!actionText.isEmpty()) {
    m_action = new Button(actionText, Button::Variant::Text);
    m_action->setColors(QColor(), Theme::scheme().inversePrimary());
    connect(m_action, &Button::clicked, this, &MessageBar::triggerAction);
    row->addWidget(m_action);
  } else {
    row->setContentsMargins(16, 14, 16, 14);
  }
  m_timer->setSingleShot(true);
  m_timer->setInterval(std::max(500, durationMs));
  connect(m_timer, &QTimer::timeout, this, &MessageBar::dismiss);
  if (!m_owner || (window->isVisible() && !m_owner->isVisible())) {
    // Shown for a page that is not on screen (a reload finishing behind another page).
    dismiss();
    return;
  }
  window->installEventFilter(this);
  if (m_owner != window) m_owner->installEventFilter(this);
  if (auto* layer = qobject_cast<Overlay*>(m_owner.data()); layer && layer->surface())
    layer->surface()->installEventFilter(this);
  connect(m_owner, &QObject::destroyed, this, &MessageBar::dismiss);
  show();
  raise();
  place();
  m_timer->start();
}

MessageBar::~MessageBar() { reserve(0); }

QString MessageBar::text() const { return m_label->text(); }
QString MessageBar::actionText() const { return m_action ? m_action->text() : QString(); }

void MessageBar::triggerAction() {
  if (m_dismissed) return;
  auto callback = m_callback;
  dismiss();
  if (callback) callback();
}

void MessageBar::dismiss() {
  if (m_dismissed) return;
  m_dismissed = true;
  m_timer->stop();
  hide();
  reserve(0);
  emit dismissed();
  deleteLater();
}

void MessageBar::reserve(int px) {
  if (!m_owner || px == m_reserved) return;
  QMargins margins = m_owner->contentsMargins();
  margins.setBottom(std::max(0, margins.bottom() - m_reserved + px));
  m_reserved = px;
  m_owner->setContentsMargins(margins);
}

void MessageBar::place() {
  if (!m_window || !m_owner || m_dismissed) return;
  auto* layer = qobject_cast<Overlay*>(m_owner.data());
  const QRect area = m_owner == m_window ? m_window->rect()
                                         : QRect(m_owner->mapTo(m_window, QPoint(0, 0)), m_owner->size());
  const int w = std::min(area.width() - 2 * kMargin, ui::kNarrowColumn);
  const int h = std::max(kMinHeight, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w)
                                                                     : sizeHint().height());
  const int x = area.left() + (area.width() - w) / 2;
  int y = area.bottom() + 1 - h - kMargin;
  if (layer && layer->surface()) {
    // Over a sheet or dialog: below its surface, else above it, else at the top of the window.
    const QRect surface(layer->surface()->mapTo(m_window, QPoint(0, 0)), layer->surface()->size());
    if (QRect(x, y, w, h).intersects(surface)) {
      y = surface.top() - h - kMargin;
      if (y < area.top() + kMargin) y = area.top() + kMargin;
    }
  } else {
    // On a page: the page gives up a strip at its bottom for the bar, as far as its content can
    // shrink (a page never grows its window for a message).
    const int least = std::max(0, m_owner->minimumSizeHint().height() - m_reserved);
    reserve(std::clamp(h + 2 * kMargin, 0, std::max(0, m_owner->height() - least)));
  }
  setGeometry(x, y, w, h);
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
  if (m_dismissed) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Hide:
      if (watched == m_owner) {
        dismiss();
        break;
      }
      [[fallthrough]];
    case QEvent::Resize:
    case QEvent::Move:
      if (watched == m_window || watched == m_owner || (m_owner && watched->parent() == m_owner)) place();
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 30));
  p.drawRoundedRect(r.translated(0, 1.5), 6, 6);
  p.setBrush(Theme::scheme().inverseSurface());
  p.drawRoundedRect(r, 6, 6);
}

}  // namespace ui
