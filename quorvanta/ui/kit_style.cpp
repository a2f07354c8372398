// The kit's widget style. Usage: see kit_style.h.

#include "ui/kit_style.h"

#include "ui/metrics.h"
#include "ui/theme.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QTabBar>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

namespace m = ui::metrics;

namespace ui {

namespace {

// Scroll bars: a thin rounded handle on a transparent track, without arrow buttons.
constexpr int kScrollBarExtent = st::scrollBar.extent;
constexpr int kScrollBarMargin = st::scrollBar.margin;   // around the track
constexpr int kHandleInset = st::scrollBar.handleInset;  // across the handle, on each side
// The same least length serves pixelMetric and scrollHandle, so what the toolkit is told and what
// is drawn agree.
constexpr int kHandleMinLength = st::scrollBar.handleMinLength;
constexpr int kHandleRadius = st::scrollBar.handleRadius;

// Tabs: a label over a line that thickens under the current tab.
constexpr int kTabPadTop = st::tab.padTop;
constexpr int kTabPadSide = st::tab.padSide;
constexpr int kTabPadBottom = st::tab.padBottom;
constexpr int kTabLine = st::tab.line;
constexpr int kTabCurrentLine = st::tab.currentLine;
constexpr int kTabMinTextWidth = st::tab.minTextWidth;
constexpr int kTabTextPx = st::tab.textPx;

constexpr int kCheckLabelSpacing = st::checkLabelSpacing;

// Tooltips: a dark label in a smaller text.
constexpr int kTipPadV = st::tip.padV;
constexpr int kTipPadH = st::tip.padH;

// The tooltip's class is private to Qt, so it can only be recognised by its class name. A null
// widget is no tip.
bool isTip(const QWidget* w) { return w && w->inherits("QTipLabel"); }

// The edit of a spin box is a direct child of the box, so looking at the parent is enough.
bool inSpinBox(const QWidget* w) { return w && qobject_cast<const QAbstractSpinBox*>(w->parentWidget()); }

// Fills `r` with rounded corners as far as they fit: corners that do not fit the rectangle are
// left square, and the curve is smoothed.
void fillRounded(QPainter* p, const QRect& r, int radius, const QColor& color) {
  // A radius of 3 needs at least 6 px in both directions; anything smaller gets a plain fill,
  // since the arcs would overlap.
  if (2 * radius > r.width() || 2 * radius > r.height()) {
    p->fillRect(r, color);
    return;
  }
  // QRectF::right() is x + width, where QRect::right() is one less, so the path reaches the full
  // edge of the rectangle.
  const QRectF f(r);
  QPainterPath path;
  path.moveTo(f.x() + radius, f.y());
  path.lineTo(f.right() - radius, f.y());
  // Angles run counter-clockwise from three o'clock, so 90 is the top and a sweep of -90 turns
  // clockwise. Each arc starts where the line before it ended, which keeps the outline in one
  // piece.
  path.arcTo(f.right() - 2 * radius, f.y(), 2 * radius, 2 * radius, 90, -90);
  path.lineTo(f.right(), f.bottom() - radius);
  path.arcTo(f.right() - 2 * radius, f.bottom() - 2 * radius, 2 * radius, 2 * radius, 0, -90);
  path.lineTo(f.x() + radius, f.bottom());
  path.arcTo(f.x(), f.bottom() - 2 * radius, 2 * radius, 2 * radius, 270, -90);
  path.lineTo(f.x(), f.y() + radius);
  path.arcTo(f.x(), f.y(), 2 * radius, 2 * radius, 180, -90);
  path.closeSubpath();
  // The painter belongs to the caller: the one hint changed here is put back after the fill.
  const bool smooth = p->renderHints() & QPainter::Antialiasing;
  p->setRenderHint(QPainter::Antialiasing);
  p->fillPath(path, color);
  p->setRenderHint(QPainter::Antialiasing, smooth);
}

// ---- scroll bars ---------------------------------------------------------------------------------

QRect scrollTrack(const QStyleOptionSlider* bar) {
  return bar->rect.adjusted(kScrollBarMargin, kScrollBarMargin, -kScrollBarMargin, -kScrollBarMargin);
}

// The handle's share of the track is the page's share of the whole content. With values 0 to 300,
// a page of 100 and a track of 200 px it is 100 * 200 / 400 = 50 px, and at value 150 it starts 75
// px into the track. Drawing and hit areas both take the handle from here, so they cannot drift
// apart.
QRect scrollHandle(const QStyleOptionSlider* bar) {
  const QRect track = scrollTrack(bar);
  const bool horizontal = bar->orientation == Qt::Horizontal;
  const int length = horizontal ? track.width() : track.height();
  // With nothing to scroll (minimum equals maximum) the handle fills the track.
  int handle = length;
  if (bar->maximum != bar->minimum) {
    const uint range = bar->maximum - bar->minimum;
    // The product is taken in 64 bits because a large page step times the length can exceed an
    // int.
    handle = int((qint64(bar->pageStep) * length) / (range + bar->pageStep));
    // A page of 100 in a range of 1900 on a 200 px track would give 10 px, which is raised to 32
    // so that the handle can still be grabbed.
    if (handle < kHandleMinLength || range > INT_MAX / 2) handle = kHandleMinLength;
    // On a track shorter than the least length the handle shrinks to the track, which keeps the
    // travel (length - handle) from going negative.
    handle = std::min(handle, length);
  }
  const int start = (horizontal ? track.left() : track.top()) +
                    QStyle::sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                    length - handle, bar->upsideDown);
  const QRect r = horizontal ? QRect(start, track.top(), handle, track.height())
                             : QRect(track.left(), start, track.width(), handle);
  // Up to here the place is counted from left to right; this mirrors it within the track for right
  // to left. A vertical handle is as wide as its track, so it stays put.
  return QStyle::visualRect(bar->direction, track, r);
}

// ---- tabs ----------------------------------------------------------------------------------------

QFont tabFont(QFont base) {
  // Qt accepts only pixel sizes above zero, hence the floor of 1. At a text scale of 1.3 the size
  // is 14 * 1.3 = 18.2, rounded to 18.
  base.setPixelSize(std::max(1, int(std::lround(kTabTextPx * Theme::textScale()))));
  base.setWeight(st::tab.weight);
  return base;
}

bool tabCurrent(const QStyleOption* o) { return o->state & QStyle::State_Selected; }

// The tab's label area: inside its padding and the line under it (the current tab's thicker line
// takes its height from the padding, so every label sits at one height).
QRect tabText(const QRect& tab) {
  // The bottom gives up 1 + 11 = 12 px on every tab. The current tab's 3 px line therefore covers
  // 2 px of that padding and never moves the label.
  return tab.adjusted(kTabPadSide, kTabPadTop, -kTabPadSide, -(kTabLine + kTabPadBottom));
}

QColor tabTextColor(const QStyleOption* o) {
  const Scheme& s = Theme::scheme();
  // Disabled is tested first, so a disabled current tab does not get the primary colour.
  if (!(o->state & QStyle::State_Enabled)) return eightBit(st::states.disabledContentOf(s));
  return eightBit(tabCurrent(o) ? s.primary() : s.onSurfaceVariant());
}

}  // namespace

// QColor keeps 16 bits a channel, while these getters return 0 to 255; building the colour again
// from them drops the finer part.
QColor eightBit(QColor c) { return QColor(c.red(), c.green(), c.blue(), c.alpha()); }

// A null widget gives false, because qobject_cast passes null through.
bool isTextEdit(const QWidget* w) {
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w);
}

// QProxyStyle takes ownership of the base style, so the caller must not delete it.
KitStyle::KitStyle(QStyle* base) : QProxyStyle(base) {}

// A check box or radio button: the box at the start, centred on the line; the label after it, past
// the spacing; the focus frame around the label.
QRect KitStyle::checkRect(SubElement element, const QStyleOptionButton* button, const QWidget* widget) const {
  // One method places all the parts of both controls, and subElementRect and drawControl both call
  // it, so what is painted matches what the toolkit is told. Any element not listed here counts as
  // a check box.
  const bool radio = element == SE_RadioButtonIndicator || element == SE_RadioButtonContents ||
                     element == SE_RadioButtonFocusRect || element == SE_RadioButtonClickRect;
  const QRect r = button->rect;
  const QSize size(pixelMetric(radio ? PM_ExclusiveIndicatorWidth : PM_IndicatorWidth, button, widget),
                   pixelMetric(radio ? PM_ExclusiveIndicatorHeight : PM_IndicatorHeight, button, widget));
  // alignedRect swaps left and right by itself in a right-to-left layout, so the box needs no
  // further mirroring.
  const QRect box = QStyle::alignedRect(button->direction, Qt::AlignLeft | Qt::AlignVCenter, size, r);
  const int skip = size.width() + kCheckLabelSpacing;
  // In a button 200 px wide with a 16 px box the label starts at 16 + 10 = 26 and is 174 px wide;
  // right to left it starts at 0 instead.
  const QRect label = QStyle::visualRect(button->direction, r, QRect(r.x() + skip, r.y(), r.width() - skip, r.height()));
  auto focus = [&] {
    // Without a label there is no text to frame, so the frame goes 1 px inside the box.
    if (button->text.isEmpty()) return box.adjusted(1, 1, -1, -1);
    // Mirroring twice gives the first rectangle back, so this undoes the mirroring of the label.
    // The text is then measured from the left, with AlignAbsolute stopping a second swap, and the
    // result is mirrored once at the end.
    const QRect logical = QStyle::visualRect(button->direction, r, label);
    QRect text = itemTextRect(button->fontMetrics, logical, Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                              button->state & State_Enabled, button->text);
    // The frame stands 3 px off the text at the sides and 2 px above and below, cut where the
    // button ends.
    text = text.adjusted(-3, -2, 3, 2).intersected(r);
    return QStyle::visualRect(button->direction, r, text);
  };
  switch (element) {
    case SE_CheckBoxIndicator:
    case SE_RadioButtonIndicator: return box;
    case SE_CheckBoxContents:
    case SE_RadioButtonContents: return label;
    case SE_CheckBoxFocusRect:
    case SE_RadioButtonFocusRect: return focus();
    // The click area joins the box and the framed text, so the empty room after a short label is
    // not part of it.
    default: return box | focus();
  }
}

void KitStyle::polish(QWidget* w) {
  // The base style goes first, so that the settings below have the last word.
  QProxyStyle::polish(w);
  // No scroll area has a frame (see pixelMetric); a QScrollArea and an edit are see-through as well:
  // they show the colour of what they sit on. What a QScrollArea holds paints its own background.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w); area && (qobject_cast<QScrollArea*>(w) || isTextEdit(w)))
    area->viewport()->setAutoFillBackground(false);
  // Without this attribute the bar is not repainted as the mouse enters and leaves, and the hover
  // tint in drawControl would not follow it.
  if (qobject_cast<QTabBar*>(w)) w->setAttribute(Qt::WA_Hover);
  if (isTip(w)) w->setContentsMargins(kTipPadH, kTipPadV, kTipPadH, kTipPadV);
}

int KitStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_ScrollBarExtent: return kScrollBarExtent;
    case PM_ScrollBarSliderMin: return kHandleMinLength;
    case PM_ToolTipLabelFrameWidth: return kTipPadH;
    case PM_DefaultFrameWidth:
      // Only scroll areas and line edits lose their frame; other widgets, and calls without a
      // widget, get the base style's width.
      if (qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QLineEdit*>(widget)) return 0;
      break;
    case PM_CheckBoxLabelSpacing:
      if (qobject_cast<const QCheckBox*>(widget)) return kCheckLabelSpacing;
      break;
    case PM_RadioButtonLabelSpacing:
      if (qobject_cast<const QRadioButton*>(widget)) return kCheckLabelSpacing;
      break;
    case PM_TabBarTabHSpace:
    case PM_TabBarTabVSpace:
    case PM_TabBarTabShiftHorizontal:
    case PM_TabBarTabShiftVertical:
      // sizeFromContents adds the tab's whole padding itself, so any spacing given here would be
      // counted twice. With no shift, the current tab stays level with the others.
      if (qobject_cast<const QTabBar*>(widget)) return 0;
      break;
    default: break;
  }
  return QProxyStyle::pixelMetric(metric, option, widget);
}

QSize KitStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                                 const QWidget* widget) const {
  switch (type) {
    case CT_LineEdit:
      if (qobject_cast<const QLineEdit*>(widget)) return contents;  // no frame, no padding
      break;
    case CT_ScrollBar: return contents;
    case CT_SpinBox:
      if (const auto* box = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
        // The box is its edit inside its frame.
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        const int frame = box->frame ? pixelMetric(PM_SpinBoxFrameWidth, option, widget) : 0;
        // The width stays the base style's; only the height is set again. Contents 24 px high in a
        // 3 px frame make 30 px.
        size.setHeight(contents.height() + 2 * frame);
        return size;
      }
      break;
    case CT_CheckBox:
    case CT_RadioButton:
      if (qobject_cast<const QCheckBox*>(widget) || qobject_cast<const QRadioButton*>(widget)) {
        const bool radio = type == CT_RadioButton;
        const int iw = pixelMetric(radio ? PM_ExclusiveIndicatorWidth : PM_IndicatorWidth, option, widget);
        const int ih = pixelMetric(radio ? PM_ExclusiveIndicatorHeight : PM_IndicatorHeight, option, widget);
        // This must match checkRect: a label of 80 by 17 px with a 16 px box takes 80 + 16 + 10 =
        // 106 by 17 px.
        return QSize(contents.width() + iw + kCheckLabelSpacing, std::max(contents.height(), ih));
      }
      break;
    case CT_TabBarTab:
      if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option); tab && widget) {
        // The bar measured its label in its own font: measure it again in the tab's.
        const QSize before = option->fontMetrics.size(Qt::TextShowMnemonic, tab->text);
        const QSize text = QFontMetrics(tabFont(widget->font())).size(Qt::TextShowMnemonic, tab->text);
        // Swapping only the label's width keeps whatever else the bar counted in the contents.
        // Contents of 70 px with a label of 50 px, or 58 px in the tab's font, come to 78 px, and
        // the padding makes that 110. The least width applies before the padding, so no tab is
        // narrower than 64 + 32 = 96 px.
        const int width = std::max(kTabMinTextWidth, contents.width() - before.width() + text.width());
        const int height = std::max(text.height(), contents.height());
        return QSize(width + 2 * kTabPadSide, height + kTabPadTop + kTabPadBottom + kTabLine);
      }
      break;
    default: break;
  }
  return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QRect KitStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const {
  switch (element) {
    case SE_CheckBoxIndicator:
    case SE_RadioButtonIndicator:
    case SE_CheckBoxContents:
    case SE_RadioButtonContents:
    case SE_CheckBoxFocusRect:
    case SE_RadioButtonFocusRect:
    case SE_CheckBoxClickRect:
    case SE_RadioButtonClickRect:
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
        return checkRect(element, button, widget);
      break;
    default: break;
  }
  if (element == SE_TabBarTabText) {
    if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
      const auto* bar = qobject_cast<const QTabBar*>(widget);
      // drawControl hands the base style an option already cut down to the label. Asking the bar
      // for the whole tab keeps the padding from being taken off twice; the option's own rectangle
      // serves only when the tab's index is unknown.
      const QRect whole = bar && tab->tabIndex != -1 ? bar->tabRect(tab->tabIndex) : option->rect;
      return tabText(whole);
    }
  }
  return QProxyStyle::subElementRect(element, option, widget);
}

QRect KitStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                               const QWidget* widget) const {
  if (control == CC_ScrollBar) {
    if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
      const QRect track = scrollTrack(bar);
      const bool horizontal = bar->orientation == Qt::Horizontal;
      switch (sub) {
        case SC_ScrollBarGroove: return track;
        case SC_ScrollBarSlider: return scrollHandle(bar);
        case SC_ScrollBarSubPage:
        case SC_ScrollBarAddPage: {
          // scrollHandle has already mirrored its result, so it is turned back here. Both pages
          // are then worked out from left to right and mirrored once on return.
          const QRect handle = QStyle::visualRect(bar->direction, track, scrollHandle(bar));
          // A rectangle made from two corners includes both, so each page shares one pixel line
          // with the handle. A handle from 77 to 126 on a track from 2 to 201 gives pages 2 to 77
          // and 126 to 201.
          QRect page = sub == SC_ScrollBarSubPage
                           ? QRect(track.topLeft(), horizontal ? handle.bottomLeft() : handle.topRight())
                           : QRect(horizontal ? handle.topRight() : handle.bottomLeft(), track.bottomRight());
          return QStyle::visualRect(bar->direction, track, page);
        }
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
        case SC_ScrollBarFirst:
        case SC_ScrollBarLast: return {};  // no arrow buttons
        default: break;
      }
    }
  }
  return QProxyStyle::subControlRect(control, option, sub, widget);
}

void KitStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
  // A bare return paints nothing at all, which is how frames and panels are left out; a break goes
  // on to the base style.
  switch (element) {
    case PE_PanelLineEdit:
    case PE_FrameLineEdit:
      // An edit has no panel of its own, except the one inside a spin box, which the box frames.
      if (qobject_cast<const QLineEdit*>(widget) && !inSpinBox(widget)) return;
      break;
    case PE_Frame:
      if (qobject_cast<const QAbstractScrollArea*>(widget)) return;
      break;
    case PE_PanelScrollAreaCorner:
      if (qobject_cast<const QScrollArea*>(widget) || isTextEdit(widget)) return;  // see-through, as above
      break;
    case PE_PanelTipLabel:
      if (isTip(widget)) {
        painter->fillRect(option->rect, eightBit(Theme::scheme().inverseSurface()));
        return;
      }
      break;
    default: break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void KitStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
  switch (element) {
    case CE_ShapedFrame:
      // Other framed widgets keep the frame the base style draws.
      if (qobject_cast<const QAbstractScrollArea*>(widget)) return;
      break;
    case CE_CheckBox:
    case CE_RadioButton:
      // As the base style draws it, with this style's places for the box and the label.
      if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        const bool radio = element == CE_RadioButton;
        // The option is const and each part needs its own rectangle, so a copy is changed and used
        // for both.
        QStyleOptionButton part(*button);
        part.rect = checkRect(radio ? SE_RadioButtonIndicator : SE_CheckBoxIndicator, button, widget);
        drawPrimitive(radio ? PE_IndicatorRadioButton : PE_IndicatorCheckBox, &part, painter, widget);
        part.rect = checkRect(radio ? SE_RadioButtonContents : SE_CheckBoxContents, button, widget);
        drawControl(radio ? CE_RadioButtonLabel : CE_CheckBoxLabel, &part, painter, widget);
        if (button->state & State_HasFocus) {
          QStyleOptionFocusRect frame;
          // Only the fields common to all options are copied, such as state, direction and
          // palette; the rectangle is replaced on the next line.
          frame.QStyleOption::operator=(*button);
          frame.rect = checkRect(radio ? SE_RadioButtonFocusRect : SE_CheckBoxFocusRect, button, widget);
          drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
        }
        return;
      }
      break;
    case CE_TabBarTabShape:
      if (qobject_cast<const QTabBar*>(widget)) {
        const Scheme& s = Theme::scheme();
        const QRect r = option->rect;
        // The tint goes down before the line, so the line keeps its full colour. A disabled tab
        // does not react to the mouse.
        if ((option->state & State_MouseOver) && (option->state & State_Enabled))
          painter->fillRect(r, eightBit(withAlpha(s.onSurface(), 0.06)));
        const bool current = tabCurrent(option);
        const int line = current ? kTabCurrentLine : kTabLine;
        // QRect::bottom() is the last row inside, hence the + 1: in a tab with rows 0 to 40 the 3
        // px line starts at 38 and ends at 40.
        painter->fillRect(QRect(r.left(), r.bottom() - line + 1, r.width(), line),
                          current ? eightBit(s.primary()) : eightBit(s.surfaceVariant()));
        return;
      }
      break;
    case CE_TabBarTabLabel:
      if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option); tab && widget) {
        QStyleOptionTab label(*tab);
        const QColor color = tabTextColor(option);
        // The colour is set for several roles so that it holds whichever of them the text is drawn
        // with, including one chosen on the widget itself.
        for (auto role : {QPalette::ButtonText, widget->foregroundRole(), QPalette::WindowText, QPalette::Text})
          label.palette.setColor(role, color);
        label.rect = tabText(option->rect);
        const QFont before = painter->font();
        // The label must be drawn in the font that sizeFromContents measured, or it would not fit
        // its tab. The painter gets its old font back afterwards.
        painter->setFont(tabFont(painter->font()));
        QProxyStyle::drawControl(element, &label, painter, widget);
        painter->setFont(before);
        return;
      }
      break;
    default: break;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void KitStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const {
  if (control == CC_ScrollBar) {
    if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
      // The track is transparent, so when the handle is not asked for there is nothing to paint.
      if (!(bar->subControls & SC_ScrollBarSlider)) return;
      const Scheme& s = Theme::scheme();
      // The handle darkens only with the mouse on the handle itself, not elsewhere on the bar.
      const bool hover = (bar->state & State_MouseOver) && (bar->activeSubControls & SC_ScrollBarSlider);
      const QColor color = eightBit(withAlpha(s.onSurfaceVariant(), hover ? 0.6 : 0.35));
      const QRect handle = scrollHandle(bar);
      // The inset thins only what is painted: a bar 10 px thick has a track of 6 px and shows a
      // handle of 2 px, while subControlRect still offers the full 6 px to the mouse.
      const QRect shown = bar->orientation == Qt::Horizontal ? handle.adjusted(0, kHandleInset, 0, -kHandleInset)
                                                             : handle.adjusted(kHandleInset, 0, -kHandleInset, 0);
      fillRounded(painter, shown, kHandleRadius, color);
      return;
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

}  // namespace ui
