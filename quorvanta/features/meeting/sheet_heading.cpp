/*
 * Builds a word-wrapped title label at weight 700, inset by 24 pixels on both sides; the caller
 * places it.
 */
#include "features/meeting/sheet_heading.h"

#include "ui/kit.h"

QLabel* sheetHeading(const QString& text) {
  auto* heading = ui::label(text, ui::TextStyle::TitleMedium);
  ui::setTextStyle(heading, ui::TextStyle::TitleMedium, 700);
  heading->setWordWrap(true);
  heading->setObjectName(QStringLiteral("qvLayerTitle"));  // names the sheet it heads
  heading->setContentsMargins(24, 4, 24, 8);
  return heading;
}
