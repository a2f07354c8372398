// Modal layers awaited for their result: the layer itself, the bottom sheet and the dialog. Usage: see
// overlay.h.

#include "ui/overlay.h"
#include "ui/metrics.h"

#include "ui/accessibility.h"
#include "ui/icons.h"
#include "ui/keyboard.h"
#include "ui/message_bar.h"
#include "ui/press_watch.h"
#include "ui/text_field.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <optional>
#include <utility>

namespace m = ui::metrics;

namespace ui {

namespace {

// The rounded surface of a layer; colour role, radius and "top corners only" come from properties.
class Surface : public QWidget {
 public:
  using QWidget::QWidget;
  ColorRole role = ColorRole::SurfaceContainerLow;
  double radius = st::bottomSheet.radius;
  bool topOnly = false;
  bool outlined = false;  // a line round the surface (a menu over a page of the same colour)

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    if (topOnly) {
      path.addRoundedRect(r.adjusted(0, 0, 0, radius), radius, radius);
      path = path.intersected([&] {
        QPainterPath clip;
        clip.addRect(r);
        return clip;
      }());
    } else {
      path.addRoundedRect(r, radius, radius);
    }
    p.fillPath(path, Theme::scheme()[role]);
    if (outlined) {
      QPainterPath inner;
      inner.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
      p.strokePath(inner, QPen(Theme::scheme().outlineVariant(), 1));
    }
  }
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

// The small pill at the top of a sheet.
class DragHandle : public QWidget {
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return {st::bottomSheet.handleWidth, st::bottomSheet.handleHeight}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Theme::scheme().onSurfaceVariant(), 0.4));
    const BottomSheetStyle& dims = st::bottomSheet;
    p.drawRoundedRect(QRectF((width() - dims.pillWidth) / 2.0, dims.pillTop, dims.pillWidth, dims.pillHeight),
                      dims.pillHeight / 2, dims.pillHeight / 2);
  }
};

// The controls of a layer whose content is on `surface`, in Tab order.
QList<QWidget*> controlsOf(const QWidget* layer, const QWidget* surface) {
  QList<QWidget*> chain;
  for (QWidget* w = layer->nextInFocusChain(); w && w != layer; w = w->nextInFocusChain()) {
    if (surface->isAncestorOf(w) && w->isVisibleTo(layer) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
      chain.append(w);
  }
  return chain;
}

// Whether `control` is one of a set of choices (a radio button, or a row the kit names as one), and
// then whether it is the one chosen.
std::optional<bool> choiceState(QWidget* control) {
  QAccessibleInterface* described = QAccessible::queryAccessibleInterface(control);
  if (!described || described->role() != QAccessible::RadioButton) return std::nullopt;
  return bool(described->state().checked);
}

// The control a layer's keyboard starts on: its first; in a list of choices, the one chosen now.
QWidget* firstControl(const QList<QWidget*>& chain) {
  if (chain.isEmpty()) return nullptr;
  if (!choiceState(chain.first())) return chain.first();
  const auto chosen =
      std::find_if(chain.cbegin(), chain.cend(), [](QWidget* w) { return choiceState(w).value_or(false); });
  return chosen != chain.cend() ? *chosen : chain.first();
}

// Gives the keyboard back as `layer` closes: to `previous`, the control that had it before the
// layer opened, when that is still there; else (its page was built anew, or no control had the
// keyboard: the layer came up with its page) to the first control of what the layer leaves in view,
// never nowhere. Where the layer's own action has put the keyboard (a page it opened), it stays.
void giveBackFocus(Overlay* layer, QWidget* window, QWidget* previous) {
  if (!window) return;
  if (QWidget* now = window->focusWidget(); now && now != layer && !layer->isAncestorOf(now)) return;
  if (previous && previous->isVisible() && previous->isEnabled()) {
    previous->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (Overlay* below = Overlay::topmost(window)) {
    QWidget* first = firstControl(controlsOf(below, below->surface()));
    (first ? first : below)->setFocus(Qt::TabFocusReason);
    return;
  }
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if (!Overlay::containing(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
}

}  // namespace

void Overlay::watchPresses() { PressWatch::install(); }

// ---- Overlay -----------------------------------------------------------------------------------------

Overlay::Overlay(QWidget* anchor)
    : QWidget(anchor->window()),
      _surface(new Surface(this)),
      _window(anchor->window()),
      _fade(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("qvOverlay"));
  setAccessibleRole(this, QAccessible::Dialog);
  // It holds the focus to hear its keys when none of its controls has it, but a click between its
  // controls leaves the keyboard where it was: the field being typed in keeps it.
  setFocusPolicy(Qt::TabFocus);
  setDrawsOwnFocus(this, true);  // it is no control to ring
  watchPresses();
  hide();
  _window->installEventFilter(this);
  _fade->setDuration(200);
  _fade->setEasingCurve(QEasingCurve::OutCubic);
  connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setScrimOpacity(v.toDouble()); });
}

Overlay::~Overlay() { _closed.complete(false); }

Overlay* Overlay::containing(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget())
    if (auto* o = qobject_cast<Overlay*>(w)) return o;
  return nullptr;
}

Overlay* Overlay::topmost(const QWidget* window) {
  if (!window) return nullptr;
  const QObjectList& children = window->children();
  // Children are kept in stacking order: the last open one is on top.
  for (auto it = children.crbegin(); it != children.crend(); ++it)
    if (auto* o = qobject_cast<Overlay*>(*it); o && o->isOpen()) return o;
  return nullptr;
}

QCoro::Task<> Overlay::exec() {
  // A copy of the completion outlives the layer, which deletes itself after closing.
  Completer<bool> closed = _closed;
  open();
  co_await closed;
}

void Overlay::open() {
  if (_open || !_window) return;
  _open = true;
  // A press on the layer that goes on with the click sequence under way belongs to the click that
  // opened it, not to the layer.
  PressWatch::replaced(this);
  _previousFocus = QApplication::focusWidget();
  setGeometry(_window->rect());
  show();
  raise();
  place();
  // A message bar stays above the layer that opened after it, clear of its surface.
  for (MessageBar* bar : _window->findChildren<MessageBar*>(Qt::FindDirectChildrenOnly))
    bar->layerOpened();
  if (_initialFocus) {
    _initialFocus->setFocus(Qt::OtherFocusReason);
  } else {
    setFocus(Qt::OtherFocusReason);
    // The keyboard starts on the layer's first control (in a question, the answer that changes
    // nothing), which a reader announces by its name; in a list of choices, on the one chosen now.
    // The layer keeps it only while it has none.
    if (QWidget* first = firstControl(controlsOf(this, _surface))) first->setFocus(Qt::TabFocusReason);
  }
  treeChanged();
  _fade->stop();
  _fade->setStartValue(0.0);
  _fade->setEndValue(_scrimTarget);
  _fade->start();
  animateIn();
}

void Overlay::dismiss() {
  if (_closing) return;
  closedWithoutResult();
  startClosing();
}

bool Overlay::startClosing() {
  if (_closing) return false;
  _closing = true;
  _closed.complete(true);
  if (!_open) {
    deleteLater();
    return true;
  }
  giveBackFocus(this, _window, _previousFocus);
  // The page behind is back in the tree as soon as the layer starts closing.
  treeChanged();
  _fade->stop();
  _fade->setStartValue(_scrim);
  _fade->setEndValue(0.0);
  _fade->setDuration(150);
  connect(_fade, &QVariantAnimation::finished, this, &Overlay::finishClose);
  _fade->start();
  animateOut();
  return true;
}

void Overlay::finishClose() {
  hide();
  treeChanged();
  deleteLater();
}

void Overlay::treeChanged() {
  // The window's children as assistive technology sees them change with the layer on top.
  if (!_window || !QAccessible::isActive()) return;
  QAccessibleEvent event(_window.data(), QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&event);
}

void Overlay::styleSurface(ColorRole role, double radius, bool topOnly, bool outlined) {
  auto* s = static_cast<Surface*>(_surface);
  s->role = role;
  s->radius = radius;
  s->topOnly = topOnly;
  s->outlined = outlined;
  s->update();
}

void Overlay::setScrimOpacity(double opacity) {
  _scrim = opacity;
  update();
}

void Overlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), withAlpha(Theme::scheme().scrim(), _scrim));
}

void Overlay::mousePressEvent(QMouseEvent* e) {
  e->accept();
  if (_dismissible && !_surface->geometry().contains(e->position().toPoint())) dismiss();
}

bool Overlay::event(QEvent* e) {
  // Escape belongs to the layer on top, not to a shortcut of the page behind it.
  if (e->type() == QEvent::ShortcutOverride && isOpen() && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
      static_cast<QKeyEvent*>(e)->modifiers() == Qt::NoModifier) {
    e->accept();
    return true;
  }
  return QWidget::event(e);
}

void Overlay::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    if (_dismissible) dismiss();
    e->accept();
    return;
  }
  QWidget::keyPressEvent(e);
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window && event->type() == QEvent::Resize && _open) {
    setGeometry(_window->rect());
    place();
  }
  return QWidget::eventFilter(watched, event);
}

bool Overlay::focusNextPrevChild(bool next) {
  // Keep the keyboard focus inside the layer.
  const QList<QWidget*> chain = controlsOf(this, _surface);
  if (chain.isEmpty()) return true;
  const int at = chain.indexOf(QApplication::focusWidget());
  int target;
  if (at < 0)
    target = next ? 0 : int(chain.size()) - 1;
  else
    target = int((at + (next ? 1 : chain.size() - 1)) % chain.size());
  chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

// ---- BottomSheet ---------------------------------------------------------------------------------------

BottomSheet::BottomSheet(QWidget* anchor)
    : Overlay(anchor), _handle(new DragHandle), _scroll(new QScrollArea), _slide(new QVariantAnimation(this)) {
  styleSurface(ColorRole::SurfaceContainerLow, st::bottomSheet.radius, /*topOnly=*/true);
  auto* layout = new QVBoxLayout(_surface);
  layout->setContentsMargins(m::noMargins);
  layout->setSpacing(m::none);
  layout->addWidget(_handle);
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setFocusPolicy(Qt::NoFocus);  // no stop of its own: the focused field is scrolled into view
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  layout->addWidget(_scroll, 1);
  _surface->installEventFilter(this);
  _slide->setEasingCurve(QEasingCurve::OutCubic);
  connect(_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    _offset = v.toDouble();
    place();
  });
  // Keep the focused field in view (a long form, a small window).
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && _content && _content->isAncestorOf(now))
      _scroll->ensureWidgetVisible(now, st::bottomSheet.focusMarginX, st::bottomSheet.focusMarginY);
  });
}

void BottomSheet::setContent(QWidget* content) {
  if (_content) {
    _content->removeEventFilter(this);
    delete _scroll->takeWidget();
  }
  _content = content;
  if (!content) return;
  _scroll->setWidget(content);
  content->setAutoFillBackground(false);  // the sheet's surface shows through
  content->installEventFilter(this);
  if (isOpen()) place();
}

void BottomSheet::setShowDragHandle(bool show) { _handle->setVisible(show); }

void BottomSheet::place() {
  const int w = std::min(width(), _maxWidth);
  int contentH = 0;
  if (_content) {
    contentH = _content->hasHeightForWidth() ? _content->heightForWidth(w) : _content->sizeHint().height();
    contentH = std::max(contentH, _content->minimumSizeHint().height());
  }
  const int handleH = _handle->isVisible() ? _handle->sizeHint().height() : 0;
  const int maxH = std::max(st::bottomSheet.minHeight, height() - st::bottomSheet.windowGap);
  const int h = std::min(handleH + contentH, maxH);
  _surface->setGeometry((width() - w) / 2, height() - h + int(_offset), w, h);
}

void BottomSheet::animateIn() {
  _slide->stop();
  _slide->setDuration(260);
  _slide->setStartValue(double(_surface->height()));
  _slide->setEndValue(0.0);
  _slide->start();
}

void BottomSheet::animateOut() {
  _slide->stop();
  _slide->setDuration(150);
  _slide->setStartValue(_offset);
  _slide->setEndValue(double(_surface->height()));
  _slide->start();
}

void BottomSheet::settleDrag() {
  if (isDismissible() && _offset > _surface->height() * 0.3) {
    dismiss();
    return;
  }
  _slide->stop();
  _slide->setDuration(180);
  _slide->setStartValue(_offset);
  _slide->setEndValue(0.0);
  _slide->start();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _content && event->type() == QEvent::LayoutRequest && isOpen()) {
    QMetaObject::invokeMethod(
        this, [this] { place(); }, Qt::QueuedConnection);
  }
  if (watched == _surface && isOpen()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton) {
          _dragging = true;
          _dragStartY = me->globalPosition().y();
          _dragStartOffset = _offset;
          _slide->stop();
        }
        break;
      }
      case QEvent::MouseMove:
        if (_dragging) {
          auto* me = static_cast<QMouseEvent*>(event);
          _offset = std::max(0.0, _dragStartOffset + me->globalPosition().y() - _dragStartY);
          place();
          return true;
        }
        break;
      case QEvent::MouseButtonRelease:
        if (_dragging) {
          _dragging = false;
          settleDrag();
          return true;
        }
        break;
      default: break;
    }
  }
  return Overlay::eventFilter(watched, event);
}

// ---- Dialog -----------------------------------------------------------------------------------------------

Dialog::Dialog(QWidget* anchor) : Overlay(anchor) {
  styleSurface(ColorRole::SurfaceContainerHigh, st::dialog.radius);
  auto* layout = new QVBoxLayout(_surface);
  layout->setContentsMargins(st::dialog.margins);
  layout->setSpacing(st::dialog.spacing);
  _title = label(QString(), TextStyle::HeadlineSmall);
  _title->setObjectName(QStringLiteral("qvLayerTitle"));
  _title->setWordWrap(true);
  _title->hide();
  _text = label(QString(), TextStyle::BodyMedium);
  setTextColor(_text, ColorRole::OnSurfaceVariant);
  _text->setWordWrap(true);
  _text->hide();
  _body = new QVBoxLayout;
  _body->setContentsMargins(m::noMargins);
  _buttons = new QHBoxLayout;
  _buttons->setContentsMargins(m::none, st::dialog.buttonsTop, m::none, m::none);
  _buttons->setSpacing(st::dialog.buttonGap);
  _buttons->addStretch(1);
  layout->addWidget(_title);
  layout->addWidget(_text);
  layout->addLayout(_body);
  layout->addLayout(_buttons);
}

void Dialog::setTitle(const QString& title) {
  _title->setText(title);
  _title->setVisible(!title.isEmpty());
}

void Dialog::setText(const QString& text) {
  _text->setText(text);
  _text->setVisible(!text.isEmpty());
}

void Dialog::setContent(QWidget* content) { _body->addWidget(content); }

Button* Dialog::appendButton(const QString& text, Button::Variant variant) {
  auto* b = new Button(text, variant);
  _buttons->addWidget(b);
  return b;
}

Button* Dialog::addCancelButton(const QString& text, Button::Variant variant) {
  Button* b = appendButton(text, variant);
  connect(b, &Button::clicked, this, &Overlay::dismiss);
  return b;
}

void Dialog::place() {
  const DialogStyle& dims = st::dialog;
  const int w = std::clamp(width() - dims.windowGap, std::min(dims.minWidth, width()), dims.maxWidth);
  QLayout* layout = _surface->layout();
  layout->activate();
  int h = layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
  h = std::min(h, std::max(dims.minHeight, height() - dims.windowGap));
  _surface->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

// ---- sheet content ----------------------------------------------------------------------------------------

SheetScaffold::SheetScaffold(const QString& title, const std::optional<QString>& subtitle, QWidget* parent)
    : QWidget(parent), _body(new QVBoxLayout) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(m::sheetMargins);
  column->setSpacing(m::none);
  if (!title.isEmpty()) {
    auto* heading = label(title, TextStyle::TitleLarge);
    heading->setObjectName(QStringLiteral("qvLayerTitle"));
    setTextStyle(heading, TextStyle::TitleLarge, m::extraBold);
    heading->setWordWrap(true);
    column->addWidget(heading);
  }
  if (subtitle) {
    column->addSpacing(m::tightGap);
    auto* line = label(*subtitle, TextStyle::BodyMedium);
    line->setWordWrap(true);
    setTextColor(line, ColorRole::Outline);
    column->addWidget(line);
  }
  if (!title.isEmpty() || subtitle) column->addSpacing(m::leadingGap);
  _body->setContentsMargins(m::noMargins);
  _body->setSpacing(m::tightGap);
  column->addLayout(_body);
}

void SheetScaffold::addWidget(QWidget* widget) { _body->addWidget(widget); }

// ---- ready-made dialogs ---------------------------------------------------------------------------------

QCoro::Task<bool> confirm(QWidget* anchor, QString title, QString text, QString confirmText, QString cancelText,
                          bool destructive) {
  auto* d = new ResultDialog<bool>(anchor);
  d->setTitle(title);
  d->setText(text);
  d->addButton(cancelText, false);
  Button* yes = d->addButton(confirmText, true, destructive ? Button::Variant::Filled : Button::Variant::Text);
  if (destructive) yes->setColors(Theme::scheme().error(), Theme::scheme()[ColorRole::OnError]);
  const std::optional<bool> answer = co_await d->exec();
  co_return answer.value_or(false);
}

QCoro::Task<std::optional<QString>> askText(QWidget* anchor, QString title, QString labelText, QString initial,
                                            QString okText, QString cancelText) {
  auto* d = new ResultDialog<QString>(anchor);
  d->setTitle(title);
  auto* field = new TextField(labelText);
  // The field is named as the dialog: its label may be only an example of what to type.
  field->lineEdit()->setAccessibleName(title);
  field->lineEdit()->setAccessibleDescription(labelText);
  field->setText(initial);
  d->setContent(field);
  d->setInitialFocus(field->lineEdit());
  d->addCancelButton(cancelText);
  // OK answers with the text as typed.
  Button* ok = d->appendButton(okText, Button::Variant::Filled);
  QObject::connect(ok, &Button::clicked, d, [d, field] { d->done(field->text()); });
  QObject::connect(field, &TextField::submitted, d, [d, field] { d->done(field->text()); });
  co_return co_await d->exec();
}

}  // namespace ui

