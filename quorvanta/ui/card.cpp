// Cards. Usage: see card.h.

#include "ui/card.h"

#include "ui/accessibility.h"
#include "ui/keyboard.h"

#include "ui/metrics.h"
#include "ui/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace m = ui::metrics;

namespace ui {

// Constructing the layout with the card as its parent installs it on the card, which then owns it.
Card::Card(Variant variant, QWidget* parent) : QFrame(parent), _variant(variant), _layout(new QVBoxLayout(this)) {
  _layout->setContentsMargins(m::uniform(m::cardPadding));
  _layout->setSpacing(m::itemGap);
  setAttribute(Qt::WA_Hover);
  setFocusRingRadius(this, _radius);
  // A group of content; a clickable card is a row the user picks (named by its texts).
  setAccessibleRole(this, QAccessible::Grouping);
}

void Card::setVariant(Variant variant) {
  _variant = variant;
  update();
}
void Card::setColor(QColor background) {
  // An invalid colour is how a caller goes back to the variant's fill: paintEvent() tests
  // isValid().
  _color = background;
  update();
}
void Card::setRadius(double radius) {
  _radius = radius;
  setFocusRingRadius(this, radius);
  update();
}

// Cursor, focus policy and accessible role change together; without the focus policy, Tab would
// skip the card and its keys would not work. The mouse and key handlers check _clickable
// themselves.
void Card::setClickable(bool clickable) {
  _clickable = clickable;
  setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(clickable ? Qt::StrongFocus : Qt::NoFocus);
  setAccessibleRole(this, clickable ? QAccessible::ListItem : QAccessible::Grouping);
  update();
}

void Card::paintEvent(QPaintEvent*) {
  const Scheme& s = Theme::scheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor bg;
  QPen border = Qt::NoPen;
  switch (_variant) {
    case Variant::Elevated:
      bg = s.surfaceContainerLow();
      // Leaves room at the sides and bottom for the shadow, whose lowest copy lies 1.6 px down.
      // The two copies overlap, so the shadow is darker near the card.
      box.adjust(1, 0, -1, -2);
      p.setPen(Qt::NoPen);
      for (int i = 1; i <= 2; ++i) {
        p.setBrush(QColor(0, 0, 0, s.dark ? 40 : 14));
        p.drawRoundedRect(box.translated(0, i * 0.8), _radius, _radius);
      }
      break;
    case Variant::Filled: bg = s.surfaceContainerHighest(); break;
    case Variant::Outlined:
      bg = s.surface();
      border = QPen(s.outlineVariant(), 1);
      break;
  }
  // Replaces the fill only; the variant's shadow or outline stays.
  if (_color.isValid()) bg = _color;
  p.setPen(border);
  p.setBrush(bg);
  p.drawRoundedRect(box, _radius, _radius);
  if (_clickable && isEnabled() && (underMouse() || hasFocus())) {
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(s.onSurface(), _pressed ? 0.10 : 0.06));
    p.drawRoundedRect(box, _radius, _radius);
  }
}

void Card::mousePressEvent(QMouseEvent* e) {
  if (_clickable && e->button() == Qt::LeftButton) {
    _pressed = true;
    update();
    // Accepting the press without calling the base class keeps it from going on to the parent
    // widget.
    e->accept();
    return;
  }
  QFrame::mousePressEvent(e);
}

void Card::mouseReleaseEvent(QMouseEvent* e) {
  if (_clickable && _pressed && e->button() == Qt::LeftButton) {
    _pressed = false;
    update();
    // Letting go outside the card cancels the click. _pressed is cleared before the signal, so
    // slots run with the press already over.
    if (rect().contains(e->position().toPoint())) emit clicked();
    e->accept();
    return;
  }
  QFrame::mouseReleaseEvent(e);
}

void Card::keyPressEvent(QKeyEvent* e) {
  // The click comes on the key's press, not on its release, and leaves _pressed alone. Other keys
  // go to the base class.
  if (_clickable && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
    emit clicked();
    return;
  }
  QFrame::keyPressEvent(e);
}

void Card::enterEvent(QEnterEvent* e) {
  update();
  QFrame::enterEvent(e);
}
void Card::leaveEvent(QEvent* e) {
  // Leaving ends the press: a release that follows finds _pressed false and emits nothing.
  _pressed = false;
  update();
  QFrame::leaveEvent(e);
}

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), _orientation(orientation) {
  // Stretches along the line and stays fixed at the hint's 1 px across it; the 16 in sizeHint() is
  // only a preferred length.
  if (orientation == Qt::Horizontal)
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  else
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

QSize Divider::sizeHint() const { return _orientation == Qt::Horizontal ? QSize(16, 1) : QSize(1, 16); }

void Divider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The colour is read from the scheme at each paint, not stored.
  p.fillRect(rect(), Theme::scheme().outlineVariant());
}

}  // namespace ui
