#pragma once
// The kit's widget style: the base style (Fusion) with the kit's dress for the toolkit's own
// widgets, drawn directly rather than through a style sheet: thin scroll bars, frameless scroll
// areas and edits, underlined tab bars and the check box's label spacing. Colours and sizes follow
// the theme (ui/theme.h) as it is when they are drawn.
//
// Usage: installed once by ui::Theme::install(); nothing else needs to know about it.

#include <QProxyStyle>

class QStyleOptionButton;

namespace ui {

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
