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

// A style's colour in the theme's scheme; `none` where the style has none.
QColor colorOf(const Scheme& s, StyleColor color, QColor none) { return color ? s[*color] : none; }

}  // namespace

// The colours a button paints with, in its state.
struct Button::Colors {
  QColor background;  // may be transparent
  QColor foreground;
  QColor border;  // invalid = none
};

// Maps a variant to one of the shared constexpr styles in buttons.h and returns it by reference;
// the constructor and setStyle() copy it, so later changes to a button's own _st leave the shared
// style alone.
const ButtonStyle& Button::styleOf(Variant variant) {
  switch (variant) {
    case Variant::Filled: return st::filledButton;
    case Variant::Tonal: return st::tonalButton;
    case Variant::Outlined: return st::outlinedButton;
    case Variant::Text: return st::textButton;
    case Variant::Fab: return st::fabButton;
  }
  // Reached only by a value that names no enumerator; the filled style then stands in, so the
  // returned reference is valid for it too.
  return st::filledButton;
}

Button::Button(const QString& text, Variant variant, QWidget* parent) : Button(text, styleOf(variant), parent) {}

Button::Button(const QString& text, const ButtonStyle& style, QWidget* parent)
    : QAbstractButton(parent), _st(style), _spin(spinAnimation(this, &_phase)) {
  setText(text);
  // Has to follow setText(), which makes a shortcut out of an "&" in the text.
  setShortcut(QKeySequence());  // an "&" in the label is shown, not turned into a key
  // Assistive technology would otherwise read the "&" as a mnemonic marker and drop it.
  if (text.contains(QLatin1Char('&'))) setAccessibleName(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // The height is held at the size hint's, while a layout may make the width larger or smaller;
  // paintEvent() elides the label when it gets too little.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  setFocusRingRadius(this, _st.radius);
}

// The new style can change size, corners and colours alike, so the focus ring, the layout and the
// painting are each told. _st is assigned first because the others read it.
void Button::setStyle(const ButtonStyle& style) {
  _st = style;
  setFocusRingRadius(this, _st.radius);
  updateGeometry();
  update();
}

// A kit icon and an image exclude each other: setting one clears the other, which lets
// paintEvent() pick by _icon alone. Icon::None therefore removes an image as well.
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

// Colours take no part in sizeHint(), so a repaint is enough here, unlike in setIcon() or
// setTextWeight().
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
  // A second setBusy(true) must not get past this: it would store the disabled state that busy
  // itself caused as the state to go back to.
  if (busy == _busy) return;
  if (busy) {
    _enabledBeforeBusy = isEnabled();
    _busy = true;
    setEnabled(false);
    _spin->start();
  } else {
    // Cleared before setEnabled(), which calls changeEvent() at once; with _busy still set, that
    // handler would disable the button again.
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
    // This sends a nested EnabledChange, but isEnabled() is false by then, so the condition above
    // fails and the recursion stops after one level.
    setEnabled(false);
  }
  // Both can alter the font metrics that sizeHint() measures with, so the layout has to ask again.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

void Button::focusInEvent(QFocusEvent* e) {
  // Only focus that came by Tab or Shift+Tab tints the button in paintEvent(); focus from a mouse
  // click does not.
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

// Used for measuring and for drawing, so that the size hint fits the label painted. The face comes
// from LabelLarge with the button's own weight; a style with another text size replaces only the
// pixel size.
QFont Button::labelFont() const {
  QFont f = ui::font(TextStyle::LabelLarge, _weight);
  if (_st.textSize != TextStyle::LabelLarge) f.setPixelSize(pixelSize(_st.textSize));
  return f;
}

int Button::_height() const {
  const ButtonStyle& dims = _st;
  return std::max(dims.minHeight, QFontMetrics(labelFont()).height() + dims.labelRoom);
}

QSize Button::sizeHint() const {
  const ButtonStyle& dims = _st;
  const QFontMetrics fm(labelFont());
  // Filled style, label 100 px wide: 100 + 2 * 24 = 148. An icon adds 18 + 8 - 8 = 18, giving 166.
  // A 10 px label comes to 58 and is raised to the minimum width of 64.
  int w = fm.horizontalAdvance(text()) + 2 * dims.padding;
  if (hasIcon()) w += dims.iconSize + (text().isEmpty() ? 0 : dims.iconGap) - dims.iconTrim;
  if (text().isEmpty()) w = std::max(w, _height());
  return {std::max(w, dims.minWidth), _height()};
}

// A square of the button's height, whatever the label: a layout may squeeze the button far below
// its size hint.
QSize Button::minimumSizeHint() const { return {_height(), _height()}; }

// Works in layers, each overriding the one before: the style's colours, the accent, the colours
// from setColors(), and last the disabled look, which replaces custom colours too.
Button::Colors Button::colors() const {
  const Scheme& s = Theme::scheme();
  Colors c{colorOf(s, _st.colors.background, Qt::transparent), s[_st.colors.foreground],
           colorOf(s, _st.colors.border, QColor())};
  if (_accent) {
    // Tells filled kinds from the others by the style's own fill, before a custom background is
    // applied.
    if (c.background.alpha() > 0) {
      c.background = s.accent();
      c.foreground = s.onAccent();
    } else {
      c.foreground = s.accent();
    }
  }
  if (_background.isValid()) c.background = _background;
  if (_foreground.isValid()) c.foreground = _foreground;
  if (!isEnabled()) {
    // A part that was not there stays away: a transparent background gets no disabled fill, and a
    // missing border gets no disabled outline.
    if (c.background.alpha() > 0) c.background = _st.states.disabledContainerOf(s);
    if (c.border.isValid()) c.border = _st.states.disabledContainerOf(s);
    c.foreground = _st.states.disabledContentOf(s);
  }
  return c;
}

void Button::paintEvent(QPaintEvent*) {
  const Scheme& s = Theme::scheme();
  const Colors c = colors();
  const bool enabled = isEnabled();
  const ButtonStyle& dims = _st;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in on each side, so that a 1 px outline, centred on its path, covers whole pixels
  // and is not cut at the widget's edge.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // A negative radius means round ends: a button 40 px high has a box of 39 and so a radius of
  // 19.5.
  const double radius = dims.radius >= 0 ? dims.radius : box.height() / 2;

  if (dims.shadow && enabled) {
    // A soft shadow under the floating button.
    p.setPen(Qt::NoPen);
    // Three translucent shapes, the furthest down first: i = 3 has alpha 10, 2 has 20 and 1 has
    // 30, so the shadow is darkest close to the button. The button's fill then covers their upper
    // part.
    for (int i = 3; i >= 1; --i) {
      p.setBrush(QColor(0, 0, 0, 10 * (4 - i)));
      p.drawRoundedRect(box.adjusted(1, i + 0.5, -1, i - 0.5), radius, radius);
    }
  }
  p.setPen(c.border.isValid() ? QPen(c.border, 1) : Qt::NoPen);
  p.setBrush(c.background);
  p.drawRoundedRect(box, radius, radius);

  if (enabled) {
    // Pressed, hovered or focused by keyboard, the button gets a veil of its foreground colour,
    // laid over the fill but under the icon and label drawn later.
    const double layer = isDown() || underMouse() || _keyboardFocus ? dims.states.over(isDown()) : 0.0;
    if (layer > 0) {
      p.setPen(Qt::NoPen);
      p.setBrush(withAlpha(c.foreground, layer));
      p.drawRoundedRect(box, radius, radius);
    }
  }

  // The ring takes the place of icon and label, hence the early return. sizeHint() does not look
  // at _busy, so the button keeps its size.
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
  // Takes the full gap, without iconTrim: the trim comes out of the padding at the ends. At the
  // hinted 166 px, the content is 100 + 18 + 8 = 126 wide and starts at x = 20.
  const int contentW = textW + (hasIcon() ? dims.iconSize + (text().isEmpty() ? 0 : dims.iconGap) : 0);
  double x = (width() - contentW) / 2.0;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  if (hasIcon()) {
    // Right to left, the icon stands at the right end of the content and the text starts at x
    // itself, which is why x moves past the icon only left to right.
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

const IconButtonStyle& IconButton::styleOf(Variant variant) {
  switch (variant) {
    case Variant::Standard: return st::iconButton;
    case Variant::Filled: return st::filledIconButton;
    case Variant::Tonal: return st::tonalIconButton;
    case Variant::Surface: return st::surfaceIconButton;
  }
  return st::iconButton;
}

IconButton::IconButton(Icon icon, const QString& tooltip, QWidget* parent)
    : IconButton(icon, tooltip, st::iconButton, parent) {}

IconButton::IconButton(Icon icon, const QString& tooltip, const IconButtonStyle& style, QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _st(style) {
  setPlainToolTip(this, tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  // Fixed both ways, so layouts keep the button at its diameter, the size hint.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  setFocusRingRadius(this, -1);
}

void IconButton::setIcon(Icon icon) {
  _icon = icon;
  update();
}
void IconButton::setVariant(Variant variant) {
  // Works on a copy, as the kit's style is shared and constant. A button set to 48 px stays at 48
  // when made Filled, though that style says 40; setStyle() called directly takes the style's own
  // diameter.
  IconButtonStyle style = styleOf(variant);
  style.diameter = _st.diameter;
  setStyle(style);
}
void IconButton::setStyle(const IconButtonStyle& style) {
  _st = style;
  updateGeometry();
  update();
}
void IconButton::setIconColor(QColor color) {
  _iconColor = color;
  update();
}
void IconButton::setDiameter(int px) {
  _st.diameter = px;
  updateGeometry();
  update();
}
void IconButton::enterEvent(QEnterEvent* e) {
  update();
  QAbstractButton::enterEvent(e);
}
void IconButton::focusInEvent(QFocusEvent* e) {
  // There is no focusOutEvent() here to reset this, so it may outlast the focus; paintEvent()
  // checks hasFocus() along with it.
  _keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
  QAbstractButton::focusInEvent(e);
}
void IconButton::leaveEvent(QEvent* e) {
  update();
  QAbstractButton::leaveEvent(e);
}

void IconButton::paintEvent(QPaintEvent*) {
  const Scheme& s = Theme::scheme();
  QColor bg = colorOf(s, _st.background, Qt::transparent);
  QColor fg = s[isChecked() ? _st.checkedForeground : _st.foreground];
  // Replaces the checked colour as well as the unchecked one; the disabled colour below still wins
  // over it.
  if (_iconColor.isValid()) fg = _iconColor;
  if (!isEnabled()) {
    fg = _st.states.disabledContentOf(s);
    if (bg.alpha() > 0) bg = _st.states.disabledContainerOf(s);
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The shorter side, centred, so that the shape stays a circle if the widget is not square.
  const double d = std::min(width(), height());
  const QRectF circle((width() - d) / 2, (height() - d) / 2, d, d);
  p.setPen(Qt::NoPen);
  p.setBrush(bg);
  p.drawEllipse(circle);
  if (isEnabled() && (isDown() || underMouse() || (hasFocus() && _keyboardFocus))) {
    p.setBrush(withAlpha(fg, _st.states.over(isDown())));
    p.drawEllipse(circle);
  }
  // Rounded to whole pixels: 40 * 0.6 gives 24.
  const double is = std::round(d * _st.iconShare);
  paintIcon(p, _icon, QRectF(circle.center().x() - is / 2, circle.center().y() - is / 2, is, is), fg,
            layoutDirection() == Qt::RightToLeft);
}

// ---- Switch --------------------------------------------------------------------------------------------

Switch::Switch(const SwitchStyle& style, QWidget* parent) : QAbstractButton(parent), _st(style) {
  // Makes a click flip isChecked() before clicked(bool) is emitted, so the signal carries the new
  // state.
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
  const SwitchStyle& dims = _st;
  const StateLayers& states = dims.states;
  QColor track = s[on ? dims.trackOn : dims.trackOff];
  QColor border = on ? track : s[dims.outlineOff];
  QColor thumb = s[on ? dims.thumbOnColor : dims.thumbOffColor];
  if (!isEnabled()) {
    track = on ? states.disabledContainerOf(s) : withAlpha(s[dims.disabledTrackOff], states.disabledContainer);
    border = on ? track : states.disabledContainerOf(s);
    thumb = on ? s[dims.disabledThumbOn] : states.disabledContentOf(s);
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Half the outline's width, so that the line stays within the track's size: 52 by 32 with a
  // border of 2 gives a path of 50 by 30, with ends of radius 15.
  const qreal inset = dims.border / 2;
  const QRectF r = QRectF((width() - dims.width) / 2.0, (height() - dims.height) / 2.0, dims.width, dims.height)
                       .adjusted(inset, inset, -inset, -inset);
  p.setPen(QPen(border, dims.border));
  p.setBrush(track);
  p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  // On is the right end left to right and the left end right to left; off is the opposite.
  const bool right = on != (layoutDirection() == Qt::RightToLeft);
  const double d = on ? dims.thumbOn : dims.thumbOff;
  // With the default style at its hinted size, the thumb's centre is at 1 + 15 = 16 when left and
  // at 51 - 15 = 36 when right.
  const double cx = right ? r.right() - dims.thumbInset : r.left() + dims.thumbInset;
  if (isEnabled() && (underMouse() || isDown())) {
    p.setPen(Qt::NoPen);
    // Hovering and pressing share the hover opacity, and keyboard focus alone brings no halo.
    p.setBrush(withAlpha(s[on ? dims.trackOn : dims.haloOff], states.hover));
    p.drawEllipse(QPointF(cx, r.center().y()), dims.haloRadius, dims.haloRadius);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(thumb);
  p.drawEllipse(QPointF(cx, r.center().y()), d / 2, d / 2);
  // Drawn last, on top of the thumb, and centred on it.
  if (on)
    paintIcon(p, Icon::Check,
              QRectF(cx - dims.checkSize / 2, r.center().y() - dims.checkSize / 2, dims.checkSize, dims.checkSize),
              isEnabled() ? s[dims.check] : states.disabledContentOf(s));
}

}  // namespace ui
