// Buttons of the kit. Usage: see buttons.h.

#include "ui/buttons.h"

#include "ui/keyboard.h"
#include "ui/metrics.h"
#include "ui/progress.h"
#include "ui/theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>

namespace m = ui::metrics;

namespace ui {

namespace {

struct ButtonColors {
  QColor background;  // may be transparent
  QColor foreground;
  QColor border;  // invalid = none
};

}  // namespace

Button::Button(const QString& text, Variant variant, QWidget* parent)
    : QAbstractButton(parent), _variant(variant), _spin(spinAnimation(this, &_phase)) {
  setText(text);
  setShortcut(QKeySequence());  // an "&" in the label is shown, not turned into a key
  // Assistive technology would otherwise read the "&" as a mnemonic marker and drop it.
  if (text.contains(QLatin1Char('&'))) setAccessibleName(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  setFocusRingRadius(this, _style().radius);
}

void Button::setVariant(Variant variant) {
  _variant = variant;
  setFocusRingRadius(this, _style().radius);
  updateGeometry();
  update();
}

void Button::setIcon(Icon icon) {
  _icon = icon;
  _image = QIcon();
  updateGeometry();
  update();
}

void Button::setIcon(const QIcon& icon) {
  _image = icon;
  _icon = Icon::None;
  updateGeometry();
  update();
}

void Button::setColors(QColor background, QColor foreground) {
  _background = background;
  _foreground = foreground;
  update();
}

void Button::setAccent(bool accent) {
  _accent = accent;
  update();
}

void Button::setTextWeight(int weight) {
  _weight = weight;
  updateGeometry();
  update();
}

void Button::setBusy(bool busy) {
  if (busy == _busy) return;
  if (busy) {
    _enabledBeforeBusy = isEnabled();
    _busy = true;
    setEnabled(false);
    _spin->start();
  } else {
    _busy = false;
    _spin->stop();
    setEnabled(_enabledBeforeBusy);
  }
  update();
}

void Button::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange && _busy && isEnabled()) {
    // Enabled by its screen while busy: remember it for the end of the busy state.
    _enabledBeforeBusy = true;
    setEnabled(false);
  }
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

void Button::focusInEvent(QFocusEvent* e) {
  _keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
  QAbstractButton::focusInEvent(e);
}

void Button::focusOutEvent(QFocusEvent* e) {
  _keyboardFocus = false;
  QAbstractButton::focusOutEvent(e);
}

void Button::enterEvent(QEnterEvent* e) {
  update();
  QAbstractButton::enterEvent(e);
}
void Button::leaveEvent(QEvent* e) {
  update();
  QAbstractButton::leaveEvent(e);
}

const ButtonStyle& Button::_style() const {
  switch (_variant) {
    case Variant::Text: return st::textButton;
    case Variant::Fab: return st::fabButton;
    default: return st::button;
  }
}

QFont Button::labelFont() const {
  QFont f = ui::font(TextStyle::LabelLarge, _weight);
  if (_variant == Variant::Fab) f.setPixelSize(pixelSize(TextStyle::TitleSmall));
  return f;
}

int Button::_height() const {
  const ButtonStyle& dims = _style();
  return std::max(dims.minHeight, QFontMetrics(labelFont()).height() + dims.labelRoom);
}

QSize Button::sizeHint() const {
  const ButtonStyle& dims = _style();
  const QFontMetrics fm(labelFont());
  int w = fm.horizontalAdvance(text()) + 2 * dims.padding;
  if (hasIcon()) w += dims.iconSize + (text().isEmpty() ? 0 : dims.iconGap) - dims.iconTrim;
  if (text().isEmpty()) w = std::max(w, _height());
  return {std::max(w, dims.minWidth), _height()};
}

QSize Button::minimumSizeHint() const { return {_height(), _height()}; }

void Button::paintEvent(QPaintEvent*) {
  const Scheme& s = Theme::scheme();
  ButtonColors c;
  switch (_variant) {
    case Variant::Filled: c = {s.primary(), s.onPrimary(), {}}; break;
    case Variant::Tonal: c = {s.secondaryContainer(), s.onSecondaryContainer(), {}}; break;
    case Variant::Outlined: c = {Qt::transparent, s.primary(), s.outline()}; break;
    case Variant::Text: c = {Qt::transparent, s.primary(), {}}; break;
    case Variant::Fab: c = {s.primaryContainer(), s.onPrimaryContainer(), {}}; break;
  }
  if (_accent) {
    if (c.background.alpha() > 0) {
      c.background = s.accent();
      c.foreground = s.onAccent();
    } else {
      c.foreground = s.accent();
    }
  }
  if (_background.isValid()) c.background = _background;
  if (_foreground.isValid()) c.foreground = _foreground;
  const bool enabled = isEnabled();
  if (!enabled) {
    if (c.background.alpha() > 0) c.background = withAlpha(s.onSurface(), 0.12);
    if (c.border.isValid()) c.border = withAlpha(s.onSurface(), 0.12);
    c.foreground = withAlpha(s.onSurface(), 0.38);
  }

  const ButtonStyle& dims = _style();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = dims.radius >= 0 ? dims.radius : box.height() / 2;

  if (_variant == Variant::Fab && enabled) {
    // A soft shadow under the floating button.
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
      p.setBrush(QColor(0, 0, 0, 10 * (4 - i)));
      p.drawRoundedRect(box.adjusted(1, i + 0.5, -1, i - 0.5), radius, radius);
    }
  }
  p.setPen(c.border.isValid() ? QPen(c.border, 1) : Qt::NoPen);
  p.setBrush(c.background);
  p.drawRoundedRect(box, radius, radius);

  if (enabled) {
    const double layer = isDown() ? 0.12 : (underMouse() || _keyboardFocus ? 0.08 : 0.0);
    if (layer > 0) {
      p.setPen(Qt::NoPen);
      p.setBrush(withAlpha(c.foreground, layer));
      p.drawRoundedRect(box, radius, radius);
    }
  }

  if (_busy) {
    const double d = dims.busyRing;
    ProgressRing::paintRing(
        p, QRectF((width() - d) / 2, (height() - d) / 2, d, d),
        c.background.alpha() > 0 && _background.isValid() ? withAlpha(s.onSurface(), 0.6) : s.primary(), _phase,
        std::nullopt, dims.busyStroke);
    return;
  }

  const QFont f = labelFont();
  p.setFont(f);
  const QFontMetrics fm(f);
  const int fullW = fm.horizontalAdvance(text());
  // Elide only when the button got less room than it asked for; centre what is drawn.
  const int room = width() - (sizeHint().width() - fullW);
  const QString shown = room >= fullW ? text() : fm.elidedText(text(), Qt::ElideRight, std::max(0, room));
  const int textW = fm.horizontalAdvance(shown);
  const int contentW = textW + (hasIcon() ? dims.iconSize + (text().isEmpty() ? 0 : dims.iconGap) : 0);
  double x = (width() - contentW) / 2.0;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  if (hasIcon()) {
    const double ix = rtl ? x + contentW - dims.iconSize : x;
    const QRectF iconRect(ix, (height() - dims.iconSize) / 2.0, dims.iconSize, dims.iconSize);
    if (_icon != Icon::None) {
      paintIcon(p, _icon, iconRect, c.foreground, rtl);
    } else {
      _image.paint(&p, iconRect.toRect(), Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    if (!rtl) x += dims.iconSize + dims.iconGap;
  }
  if (!text().isEmpty()) {
    p.setPen(c.foreground);
    const QRectF textRect(x, 0, textW + 1, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
  }
}

// ---- IconButton ----------------------------------------------------------------------------------

IconButton::IconButton(Icon icon, const QString& tooltip, QWidget* parent) : QAbstractButton(parent), _icon(icon) {
  setPlainToolTip(this, tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  setFocusRingRadius(this, -1);
}

void IconButton::setIcon(Icon icon) {
  _icon = icon;
  update();
}
void IconButton::setVariant(Variant variant) {
  _variant = variant;
  update();
}
void IconButton::setIconColor(QColor color) {
  _iconColor = color;
  update();
}
void IconButton::setDiameter(int px) {
  _diameter = px;
  updateGeometry();
  update();
}
void IconButton::enterEvent(QEnterEvent* e) {
  update();
  QAbstractButton::enterEvent(e);
}
void IconButton::focusInEvent(QFocusEvent* e) {
  _keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
  QAbstractButton::focusInEvent(e);
}
void IconButton::leaveEvent(QEvent* e) {
  update();
  QAbstractButton::leaveEvent(e);
}

void IconButton::paintEvent(QPaintEvent*) {
  const Scheme& s = Theme::scheme();
  QColor bg = Qt::transparent, fg = s.onSurfaceVariant();
  switch (_variant) {
    case Variant::Standard: break;
    case Variant::Filled:
      bg = s.primary();
      fg = s.onPrimary();
      break;
    case Variant::Tonal:
      bg = s.secondaryContainer();
      fg = s.onSecondaryContainer();
      break;
    case Variant::Surface:
      bg = s.surfaceContainerHighest();
      fg = s.primary();
      break;
  }
  if (isChecked() && _variant == Variant::Standard) fg = s.primary();
  if (_iconColor.isValid()) fg = _iconColor;
  if (!isEnabled()) {
    fg = withAlpha(s.onSurface(), 0.38);
    if (bg.alpha() > 0) bg = withAlpha(s.onSurface(), 0.12);
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double d = std::min(width(), height());
  const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawEllipse(circle);
  if (isEnabled() && (isDown() || underMouse() || (hasFocus() && _keyboardFocus))) {
    p.setBrush(withAlpha(fg, isDown() ? 0.12 : 0.08));
    p.drawEllipse(circle);
  }
  const double is = std::round(d * st::iconButton.iconShare);
  paintIcon(p, _icon, QRectF(circle.center().x() - is / 2, circle.center().y() - is / 2, is, is), fg,
            layoutDirection() == Qt::RightToLeft);
}

// ---- Switch --------------------------------------------------------------------------------------------

Switch::Switch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setFocusRingRadius(this, -1);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
}

void Switch::enterEvent(QEnterEvent* e) {
  update();
  QAbstractButton::enterEvent(e);
}
void Switch::leaveEvent(QEvent* e) {
  update();
  QAbstractButton::leaveEvent(e);
}

void Switch::paintEvent(QPaintEvent*) {
  const Scheme& s = Theme::scheme();
  const bool on = isChecked();
  QColor track = on ? s.primary() : s.surfaceContainerHighest();
  QColor border = on ? track : s.outline();
  QColor thumb = on ? s.onPrimary() : s.outline();
  if (!isEnabled()) {
    track = on ? withAlpha(s.onSurface(), 0.12) : withAlpha(s.surfaceVariant(), 0.12);
    border = on ? track : withAlpha(s.onSurface(), 0.12);
    thumb = on ? s.surface() : withAlpha(s.onSurface(), 0.38);
  }
  const SwitchStyle& dims = st::toggle;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal inset = dims.border / 2;
  const QRectF r = QRectF((width() - dims.width) / 2.0, (height() - dims.height) / 2.0, dims.width, dims.height)
                       .adjusted(inset, inset, -inset, -inset);
  p.setPen(QPen(border, dims.border));
  p.setBrush(track);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  const bool right = on != (layoutDirection() == Qt::RightToLeft);
  const double d = on ? dims.thumbOn : dims.thumbOff;
  const double cx = right ? r.right() - dims.thumbInset : r.left() + dims.thumbInset;
  if (isEnabled() && (underMouse() || isDown())) {
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(on ? s.primary() : s.onSurface(), 0.08));
    p.drawEllipse(QPointF(cx, r.center().y()), dims.haloRadius, dims.haloRadius);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(thumb);
  p.drawEllipse(QPointF(cx, r.center().y()), d / 2, d / 2);
  if (on)
    paintIcon(p, Icon::Check,
              QRectF(cx - dims.checkSize / 2, r.center().y() - dims.checkSize / 2, dims.checkSize, dims.checkSize),
              isEnabled() ? s.onPrimaryContainer() : withAlpha(s.onSurface(), 0.38));
}

}  // namespace ui
