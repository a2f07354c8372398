// Chips and chip rows. Usage: see chips.h.

#include "ui/chips.h"

#include "ui/accessibility.h"
#include "ui/keyboard.h"
#include "ui/metrics.h"
#include "ui/text_direction.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace m = ui::metrics;

namespace ui {

Chip::Chip(const QString& text, Kind kind, QWidget* parent) : Chip(text, kind, st::chip, parent) {}

Chip::Chip(const QString& text, Kind kind, const ChipStyle& style, QWidget* parent)
    : QAbstractButton(parent), _kind(kind), _st(style) {
  setText(text);
  setShortcut(QKeySequence());  // labels may hold names with "&": no mnemonic key
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  setFocusRingRadius(this, _st.radius);
  // A filter chip grows by its check mark when selected.
  connect(this, &QAbstractButton::toggled, this, [this] { updateGeometry(); });
}

void Chip::focusInEvent(QFocusEvent* e) {
  _keyboardFocus = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
  QAbstractButton::focusInEvent(e);
}

void Chip::changeEvent(QEvent* e) {
  if (e->type() == QEvent::StyleChange || e->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(e);
}

void Chip::setIcon(Icon icon) {
  _icon = icon;
  updateGeometry();
  update();
}
void Chip::setStyle(const ChipStyle& style) {
  _st = style;
  setFocusRingRadius(this, _st.radius);
  updateGeometry();
  update();
}
void Chip::setCompact(bool compact) { setStyle(compact ? st::compactChip : st::chip); }
void Chip::setSelectedColors(QColor background, QColor foreground) {
  _selBackground = background;
  _selForeground = foreground;
  update();
}
void Chip::enterEvent(QEnterEvent* e) {
  update();
  QAbstractButton::enterEvent(e);
}
void Chip::leaveEvent(QEvent* e) {
  update();
  QAbstractButton::leaveEvent(e);
}

QFont Chip::labelFont() const {
  QFont f = ui::font(TextStyle::LabelLarge);
  if (_st.textSize != TextStyle::LabelLarge) f.setPixelSize(pixelSize(_st.textSize));
  return f;
}

Icon Chip::leadingIcon() const {
  if (_kind == Kind::Filter && isChecked()) return Icon::Check;
  return _icon;
}

Chip::Layout Chip::layout() const {
  Layout l{.font = labelFont(),
           .icon = leadingIcon(),
           .iconStart = _st.padding / 2,
           .textStart = _st.padding,
           .natural = {}};
  if (l.icon != Icon::None) l.textStart = l.iconStart + _st.iconSize + _st.iconGap;
  const QFontMetrics fm(l.font);
  l.natural = {l.textStart + fm.horizontalAdvance(text()) + _st.padding,
               std::max(_st.minHeight, fm.height() + _st.labelRoom)};
  return l;
}

QSize Chip::sizeHint() const { return layout().natural; }

void Chip::paintEvent(QPaintEvent*) {
  const Scheme& s = Theme::scheme();
  const ChipStyle& dims = _st;
  const bool on = isChecked();
  QColor bg = on ? s[dims.selectedBackground] : QColor(Qt::transparent);
  QColor fg = s[on ? dims.selectedForeground : dims.foreground];
  QColor iconColor = on ? fg : s[dims.icon];
  if (on && _selBackground.isValid()) bg = _selBackground;
  if (on && _selForeground.isValid()) fg = iconColor = _selForeground;
  QColor border = on ? QColor() : s[dims.border];
  if (!isEnabled()) {
    fg = iconColor = dims.states.disabledContentOf(s);
    if (on) bg = dims.states.disabledContainerOf(s);
    if (border.isValid()) border = dims.states.disabledContainerOf(s);
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(border.isValid() ? QPen(border, 1) : Qt::NoPen);
  p.setBrush(bg);
  p.drawRoundedRect(box, dims.radius, dims.radius);
  if (isEnabled() && (underMouse() || isDown() || (hasFocus() && _keyboardFocus))) {
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(fg, dims.states.over(isDown())));
    p.drawRoundedRect(box, dims.radius, dims.radius);
  }
  const Layout l = layout();
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  if (l.icon != Icon::None) {
    const double ix = rtl ? width() - l.iconStart - dims.iconSize : l.iconStart;
    paintIcon(p, l.icon, QRectF(ix, (height() - dims.iconSize) / 2.0, dims.iconSize, dims.iconSize), iconColor);
  }
  p.setFont(l.font);
  p.setPen(fg);
  QRectF textRect(l.textStart, 0, width() - l.textStart - dims.padding, height());
  if (rtl) textRect.moveRight(width() - l.textStart);
  drawText(&p, textRect.toAlignedRect(), Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
           text(), Elide::End);
}

// ---- ChipRow ---------------------------------------------------------------------------------------

namespace {

constexpr int kEndWidth = 40;     // an end of a scrolling row that shows there is more: its fade...
constexpr int kEndChevron = 20;   // ...and its chevron
constexpr double kEndStep = 0.75;  // a click on an end scrolls this much of the row's width

// An end of a scrolling chip row with chips beyond it: the chips fade out under a chevron, and a
// click scrolls them in. The chips themselves stay the keyboard's and assistive technology's way
// along the row (the row scrolls to the focused one): the end is the pointer's.
class ChipRowEnd : public QWidget {
 public:
  ChipRowEnd(QScrollArea* area, Qt::Edge edge) : QWidget(area), _area(area), _edge(edge) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(edge == Qt::LeftEdge ? QStringLiteral("chipRowLeftEnd") : QStringLiteral("chipRowRightEnd"));
    hide();
  }
  // Whether chips lie beyond this end (the row's margins alone do not count).
  bool hasMore() const {
    const QWidget* inner = _area->widget();
    if (!inner || inner->childrenRect().isEmpty()) return false;
    const QRect chips(inner->mapTo(_area->viewport(), inner->childrenRect().topLeft()), inner->childrenRect().size());
    return _edge == Qt::LeftEdge ? chips.left() < 0 : chips.right() > _area->viewport()->width() - 1;
  }
  void place() {
    const QRect view = _area->viewport()->geometry();
    setGeometry(_edge == Qt::LeftEdge ? view.left() : view.right() + 1 - kEndWidth, view.top(), kEndWidth,
                view.height());
    setVisible(hasMore());
    raise();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const Scheme& s = Theme::scheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool left = _edge == Qt::LeftEdge;
    QLinearGradient fade(left ? QPointF(width(), 0) : QPointF(0, 0), left ? QPointF(0, 0) : QPointF(width(), 0));
    QColor clear = s.surface();
    clear.setAlpha(0);
    fade.setColorAt(0, clear);
    fade.setColorAt(0.5, s.surface());
    fade.setColorAt(1, s.surface());
    p.fillRect(rect(), fade);
    const QRectF mark(left ? 0 : width() - kEndChevron - 4, (height() - kEndChevron) / 2.0, kEndChevron + 4,
                      kEndChevron);
    if (underMouse()) {
      p.setPen(Qt::NoPen);
      p.setBrush(withAlpha(s.onSurface(), st::states.over(false)));
      p.drawEllipse(mark.center(), kEndChevron / 2.0 + 4, kEndChevron / 2.0 + 4);
    }
    paintIcon(p, Icon::ChevronRight, mark.adjusted(2, 0, -2, 0), s.onSurfaceVariant(), left);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    // Right to left the chips move right as the bar's value grows.
    const int step = std::max(1, int(_area->viewport()->width() * kEndStep));
    const bool towardsLess = (_edge == Qt::LeftEdge) == (_area->layoutDirection() == Qt::LeftToRight);
    QScrollBar* bar = _area->horizontalScrollBar();
    bar->setValue(bar->value() + (towardsLess ? -step : step));
  }
  void wheelEvent(QWheelEvent* e) override { QApplication::sendEvent(_area->viewport(), e); }

 private:
  QScrollArea* _area;
  Qt::Edge _edge;
};

// Scrolls to the chip that takes the focus, however it came (Tab, a click, a chip made with the
// focus), turns the vertical wheel into sideways scrolling, and shows at each end whether chips lie
// beyond it. QScrollArea's own scrolling on Tab works out a left-to-right position and, right to
// left, scrolls the wrong way: it is left out.
class ChipScrollArea : public QScrollArea {
 public:
  explicit ChipScrollArea(QWidget* parent)
      : QScrollArea(parent), _ends{new ChipRowEnd(this, Qt::LeftEdge), new ChipRowEnd(this, Qt::RightEdge)} {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
      if (now && widget() && widget()->isAncestorOf(now)) revealChip(this, now);
    });
    QScrollBar* bar = horizontalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, &ChipScrollArea::placeEnds);
    connect(bar, &QScrollBar::valueChanged, this, &ChipScrollArea::placeEnds);
  }
  // The chips' row: the ends follow where its layout puts the chips, once it has.
  void watch(QWidget* inner) { inner->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == widget() && (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest))
      QMetaObject::invokeMethod(this, &ChipScrollArea::placeEnds, Qt::QueuedConnection);
    return QScrollArea::eventFilter(watched, e);
  }

 protected:
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
  void wheelEvent(QWheelEvent* e) override {
    QScrollBar* bar = horizontalScrollBar();
    if (e->angleDelta().x() == 0 && bar->maximum() > 0) {
      bar->setValue(bar->value() - e->angleDelta().y() / 2);
      e->accept();
      return;
    }
    QScrollArea::wheelEvent(e);
  }
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    placeEnds();
  }
  void changeEvent(QEvent* e) override {
    QScrollArea::changeEvent(e);
    if (e->type() == QEvent::LayoutDirectionChange) placeEnds();
  }

 private:
  void placeEnds() {
    for (ChipRowEnd* end : _ends) end->place();
  }
  ChipRowEnd* _ends[2];
};

}  // namespace

QScrollArea* chipScrollArea(QWidget* inner, QWidget* parent) {
  auto* scroll = new ChipScrollArea(parent);
  scroll->setWidget(inner);
  scroll->watch(inner);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFocusPolicy(Qt::NoFocus);  // the chips are the stops; the row scrolls to the focused one
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  inner->setAutoFillBackground(false);
  return scroll;
}

void revealChip(QScrollArea* area, QWidget* chip) {
  QWidget* inner = area->widget();
  if (!inner || !inner->isAncestorOf(chip)) return;
  // Clear of the area's ends, and of the marks there that show more chips beyond them (the row's
  // first and last chips stand a page's padding from its ends, where the marks are gone).
  const int clear = std::max(m::pagePadding, kEndWidth);
  const QRect shown = area->viewport()->rect().adjusted(clear, 0, -clear, 0);
  const QRect at(chip->mapTo(area->viewport(), QPoint(0, 0)), chip->size());
  const bool rtl = area->layoutDirection() == Qt::RightToLeft;
  int shift = 0;  // how far the chips move right to bring the chip in
  if (at.width() > shown.width())  // its start, then
    shift = rtl ? shown.right() - at.right() : shown.left() - at.left();
  else if (at.left() < shown.left())
    shift = shown.left() - at.left();
  else if (at.right() > shown.right())
    shift = shown.right() - at.right();
  if (shift == 0) return;
  // Left to right the chips move right as the bar's value falls; right to left as it grows.
  QScrollBar* bar = area->horizontalScrollBar();
  bar->setValue(bar->value() + (rtl ? shift : -shift));
}

ChipRowBase::ChipRowBase(Mode mode, bool scrolling, QWidget* parent) : QWidget(parent), _mode(mode) {
  auto* inner = new QWidget;
  _layout = new QHBoxLayout(inner);
  _layout->setContentsMargins(m::noMargins);
  _layout->setSpacing(m::itemGap);
  _layout->addStretch(1);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(m::noMargins);
  if (scrolling) {
    _scroll = chipScrollArea(inner, this);
    outer->addWidget(_scroll);
  } else {
    outer->addWidget(inner);
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

Chip* ChipRowBase::appendChip(const QString& text, Icon icon, bool takeFocus) {
  auto* chip = new Chip(text, _mode == Mode::Choice ? Chip::Kind::Choice : Chip::Kind::Filter);
  // One chip of a choice row is chosen: read as radio buttons, the chosen one checked.
  if (_mode == Mode::Choice) setAccessibleRole(chip, QAccessible::RadioButton);
  chip->setIcon(icon);
  chip->setCompact(_compact);
  _layout->insertWidget(_layout->count() - 1, chip);
  _chips.append(chip);
  if (_scroll) _scroll->setFixedHeight(chip->sizeHint().height());
  if (takeFocus) {
    chip->show();  // a chip joins a shown row only from the event loop; it takes the focus at once
    chip->setFocus(Qt::OtherFocusReason);
  }
  connect(chip, &Chip::clicked, this, [this, chip] {
    const qsizetype index = _chips.indexOf(chip);
    if (index < 0) return;  // a chip of a row since cleared, not yet deleted: it chooses nothing
    if (_mode == Mode::Choice) {
      // The click has toggled the chip already: checked now means it was not selected before.
      const bool changed = chip->isChecked();
      for (Chip* c : _chips) c->setChecked(c == chip);
      if (changed) emit chosenAt(index);
    } else {
      emit chosenAt(index);
    }
  });
  return chip;
}

qsizetype ChipRowBase::removeChips() {
  qsizetype focused = -1;
  for (qsizetype i = 0; i < _chips.size(); ++i) {
    Chip* c = _chips.at(i);
    if (c->hasFocus()) focused = i;
    _layout->removeWidget(c);
    c->deleteLater();
  }
  _chips.clear();
  return focused;
}

void ChipRowBase::setCompact(bool compact) {
  _compact = compact;
  for (Chip* c : _chips) c->setCompact(compact);
}

void ChipRowBase::setSpacing(int px) { _layout->setSpacing(px); }

}  // namespace ui
