// The transient message bar. Usage: see message_bar.h.

#include "ui/message_bar.h"

#include "ui/buttons.h"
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
}

MessageBar* MessageBar::showMessage(QWidget* anchor, const QString& text, const QString& actionText,
                                    std::function<void()> action, int durationMs) {
  if (!anchor) return nullptr;
  QWidget* window = anchor->window();
  if (MessageBar* old = current(window)) old->dismiss();
  int inset = 0;
  for (QWidget* w = anchor; w; w = w->parentWidget()) {
    const QVariant v = w->property("qvMessageBarInset");
    if (v.isValid()) {
      inset = v.toInt();
      break;
    }
  }
  auto* bar = new MessageBar(window, text, actionText, std::move(action), durationMs, inset);
  return bar;
}

void MessageBar::setBottomInset(QWidget* screen, int px) {
  if (screen) screen->setProperty("qvMessageBarInset", px);
}

MessageBar* MessageBar::current(QWidget* anchor) {
  if (!anchor) return nullptr;
  for (auto* bar : anchor->window()->findChildren<MessageBar*>(kObjectName, Qt::FindDirectChildrenOnly))
    if (!bar->m_dismissed) return bar;
  return nullptr;
}

MessageBar::MessageBar(QWidget* window, const QString& text, const QString& actionText, std::function<void()> action,
                       int durationMs, int inset)
    : QWidget(window),
      m_window(window),
      m_inset(std::max(0, inset)),
      m_label(label(text, TextStyle::BodyMedium)),
      m_callback(std::move(action)),
      m_timer(new QTimer(this)) {
  setObjectName(kObjectName);
  setAttribute(Qt::WA_Hover);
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
  window->installEventFilter(this);
  show();
  raise();
  place();
  m_timer->start();
}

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
  emit dismissed();
  deleteLater();
}

void MessageBar::place() {
  if (!m_window) return;
  const int margin = 12;
  const int w = std::min(m_window->width() - 2 * margin, 560);
  const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height();
  setGeometry((m_window->width() - w) / 2, m_window->height() - h - margin - 4 - m_inset, w, std::max(h, 48));
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_window && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

void MessageBar::enterEvent(QEnterEvent* e) {
  m_timer->stop();
  QWidget::enterEvent(e);
}

void MessageBar::leaveEvent(QEvent* e) {
  if (!m_dismissed) m_timer->start();
  QWidget::leaveEvent(e);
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
