/*
 * Builds the pieces the small sheets are put together from, while each caller makes the content
 * widget and the sheet itself.
 */
#include "features/home/sheet_parts.h"

#include <QLabel>
#include <QVBoxLayout>

#include "l10n/l10n.h"
#include "ui/kit.h"

QVBoxLayout* sheetColumn(QWidget* content, int side, int spacing) {
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(side, 4, side, side);
  column->setSpacing(spacing);
  return column;
}

QLabel* wrapped(const QString& text, ui::TextStyle style, int weight) {
  QLabel* label = ui::label(text, style);
  // Zero stands for no weight given and leaves the one that the style brings.
  if (weight) ui::setTextStyle(label, style, weight);
  label->setWordWrap(true);
  return label;
}

QLabel* iconLabel(ui::Icon icon, const QColor& color, int size) {
  auto* label = new QLabel;
  label->setPixmap(ui::icon(icon, color, size).pixmap(size, size));
  label->setFixedSize(size, size);
  label->setAccessibleName(QString());
  return label;
}

ui::Button* gotItButton(const AppLocalizations& t, ui::BottomSheet* sheet) {
  auto* button = new ui::Button(t.gotIt(), ui::Button::Variant::Filled);
  button->setAccessibleName(t.gotIt());
  // With the sheet as context object the connection ends when the sheet is destroyed, so the
  // captured pointer is not used after that.
  QObject::connect(button, &ui::Button::clicked, sheet, [sheet] { sheet->dismiss(); });
  return button;
}
