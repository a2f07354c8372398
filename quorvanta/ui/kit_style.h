#pragma once
// The kit's widget style: the base style (Fusion) with the kit's dress for the toolkit's own
// widgets, drawn directly rather than through a style sheet: thin scroll bars, frameless scroll
// areas and edits, underlined tab bars and the check box's label spacing. Colours and sizes follow
// the theme (ui/theme.h) as it is when they are drawn.
//
// Usage: installed once by ui::Theme::install(); nothing else needs to know about it.

#include <QFont>
#include <QProxyStyle>

class QStyleOptionButton;

namespace ui {

// The measures the kit's style gives Qt's own controls. Scroll bars: a thin rounded handle on a
// transparent track, without arrow buttons (the track's thickness, the room around it, the
// handle's inset across, least length and corners).
struct ScrollBarStyle {
  int extent;
  int margin;
  int handleInset;
  int handleMinLength;
  int handleRadius;
};

// Tabs: a label over a line that thickens under the current tab (the label's padding above, at
// its sides and below, the line and the current tab's line, a label's least width, its text's size
// and weight).
struct TabStyle {
  int padTop;
  int padSide;
  int padBottom;
  int line;
  int currentLine;
  int minTextWidth;
  int textPx;
  QFont::Weight weight;
};

// Tooltips (a dark label in a smaller text: its padding) and the gap between a check box and its
// label.
struct TipStyle {
  int padV;
  int padH;
};

namespace st {
inline constexpr ScrollBarStyle scrollBar{
    .extent = 10, .margin = 2, .handleInset = 2, .handleMinLength = 32, .handleRadius = 3};
inline constexpr TabStyle tab{.padTop = 12,
                              .padSide = 16,
                              .padBottom = 11,
                              .line = 1,
                              .currentLine = 3,
                              .minTextWidth = 64,
                              .textPx = 14,
                              .weight = QFont::Medium};
inline constexpr TipStyle tip{.padV = 4, .padH = 8};
inline constexpr int checkLabelSpacing = 10;
}  // namespace st

// A colour rounded to 8 bits a channel, the precision the kit's dress has always drawn with.
QColor eightBit(QColor c);

// A line, plain-text or rich-text edit: the kit dresses these alike.
bool isTextEdit(const QWidget* w);

class KitStyle : public QProxyStyle {
  Q_OBJECT
 public:
  explicit KitStyle(QStyle* base);

  void polish(QWidget* widget) override;
  using QProxyStyle::polish;

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
                         const QWidget* widget = nullptr) const override;
  QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;

 private:
  QRect checkRect(SubElement element, const QStyleOptionButton* button, const QWidget* widget) const;
};

}  // namespace ui
