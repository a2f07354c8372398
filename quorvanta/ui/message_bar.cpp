// The transient message bar. Usage: see message_bar.h.

#include "ui/message_bar.h"

#include "ui/accessibility.h"
#include "ui/buttons.h"
#include "ui/metrics.h"
#include "ui/navigator.h"
#include "ui/overlay.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <algorithm>

namespace m = ui::metrics;

namespace ui {

namespace {
const QString kObjectName = QStringLiteral("qvMessageBar");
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
    if (!bar->_dismissed) return bar;
  return nullptr;
}

MessageBar::MessageBar(QWidget* window, QWidget* owner, const QString& text, const QString& actionText,
                       std::function<void()> action, int durationMs)
    : QWidget(window),
      _window(window),
      _owner(owner),
      _label(label(text, TextStyle::BodyMedium)),
      _callback(std::move(action)),
      _timer(new QTimer(this)) {
  setObjectName(kObjectName);
  _label->setWordWrap(true);
  setTextColor(_label, ColorRole::InverseOnSurface);
  auto* row = new QHBoxLayout(this);
  row->setSpacing(st::messageBar.spacing);
  row->addWidget(_label, 1);
  if (!actionText.isEmpty()) {
    _action = new Button(actionText, Button::Variant::Text);
    _action->setColors(QColor(), Theme::scheme().inversePrimary());
    connect(_action, &Button::clicked, this, &MessageBar::triggerAction);
    row->addWidget(_action);
  }
  setRowMargins();
  _timer->setSingleShot(true);
  _timer->setInterval(std::max(500, durationMs));
  connect(_timer, &QTimer::timeout, this, &MessageBar::dismiss);
  if (!_owner || (window->isVisible() && !_owner->isVisible())) {
    // Shown for a page that is not on screen (a reload finishing behind another page).
    dismiss();
    return;
  }
  // A screen reader says the message as it appears: a notification, named by its text, announced
  // once it is on screen.
  setAccessibleRole(this, QAccessible::Notification);
  setAccessibleName(text);
  window->installEventFilter(this);
  if (_owner != window) _owner->installEventFilter(this);
  connect(_owner, &QObject::destroyed, this, &MessageBar::dismiss);
  show();
  raise();
  place();
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
  // The time runs from now, so that a message that is never drawn (its window hidden or never
  // exposed) still goes; the first frame starts it again (paintEvent).
  _timer->start();
}

MessageBar::~MessageBar() { reserve(0); }

QString MessageBar::text() const { return _label->text(); }
QString MessageBar::actionText() const { return _action ? _action->text() : QString(); }

void MessageBar::triggerAction() {
  if (_dismissed) return;
  auto callback = _callback;
  dismiss();
  if (callback) callback();
}

void MessageBar::dismiss() {
  if (_dismissed) return;
  _dismissed = true;
  _timer->stop();
  hide();
  reserve(0);
  emit dismissed();
  deleteLater();
}

void MessageBar::reserve(int px) {
  if (!_owner || px == _reserved) return;
  QMargins margins = _owner->contentsMargins();
  margins.setBottom(std::max(0, margins.bottom() - _reserved + px));
  _reserved = px;
  _owner->setContentsMargins(margins);
}

void MessageBar::setRowMargins() {
  // The text's side keeps its margin in either direction: right to left, the sides swap.
  layout()->setContentsMargins(
      m::forDirection(_action ? st::messageBar.margins : st::messageBar.marginsTall, layoutDirection()));
}

void MessageBar::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LayoutDirectionChange) {
    setRowMargins();
    place();
  }
  QWidget::changeEvent(event);
}

void MessageBar::layerOpened() {
  // A message that has gone (hidden, waiting to be deleted) stays under the new layer.
  if (_dismissed) return;
  raise();
  place();
}

void MessageBar::place() {
  if (!_window || !_owner || _dismissed) return;
  auto* ownLayer = qobject_cast<Overlay*>(_owner.data());
  const QRect area = _owner == _window ? _window->rect()
                                         : QRect(_owner->mapTo(_window, QPoint(0, 0)), _owner->size());
  const int w = std::min(area.width() - 2 * st::messageBar.margin, m::narrowColumn);
  const int h = std::max(st::messageBar.minHeight,
                         layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height());
  const int x = area.left() + (area.width() - w) / 2;
  int y = area.bottom() + 1 - h - st::messageBar.margin;
  if (!ownLayer) {
    // On a page: the page gives up a strip at its bottom for the bar, as far as its content can
    // shrink (a page never grows its window for a message).
    const int least = std::max(0, _owner->minimumSizeHint().height() - _reserved);
    reserve(std::clamp(h + 2 * st::messageBar.margin, 0, std::max(0, _owner->height() - least)));
  }
  // The layer under the bar: its own sheet or dialog, or one opened over its page since.
  Overlay* layer = Overlay::topmost(_window);
  if (!layer) layer = ownLayer;
  QWidget* surface = layer ? layer->surface() : nullptr;
  if (surface != _surface) {
    if (_surface) _surface->removeEventFilter(this);
    _surface = surface;
    if (_surface) _surface->installEventFilter(this);
  }
  if (surface) {
    // Over a sheet or dialog: below its surface, else above it, else at the top of the window.
    const QRect rect(surface->mapTo(_window, QPoint(0, 0)), surface->size());
    if (QRect(x, y, w, h).intersects(rect)) {
      y = rect.top() - h - st::messageBar.margin;
      if (y < area.top() + st::messageBar.margin) y = area.top() + st::messageBar.margin;
    }
  }
  setGeometry(x, y, w, h);
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
  if (_dismissed) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Hide:
      if (watched == _owner) {
        dismiss();
        break;
      }
      [[fallthrough]];
    case QEvent::Resize:
    case QEvent::Move:
      if (watched == _window || watched == _owner || watched == _surface || (_owner && watched->parent() == _owner))
        place();
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void MessageBar::paintEvent(QPaintEvent*) {
  // The message stays its full time from its first frame: a busy program may draw it well after
  // it was shown.
  if (!_drawn && !_dismissed) {
    _drawn = true;
    _timer->start();
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 30));
  const qreal radius = st::messageBar.radius;
  p.drawRoundedRect(r.translated(0, st::messageBar.shadowDrop), radius, radius);
  p.setBrush(Theme::scheme().inverseSurface());
  p.drawRoundedRect(r, radius, radius);
}

}  // namespace ui
