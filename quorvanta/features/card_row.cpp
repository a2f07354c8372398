/*
 * Lays out a card as one line: an optional leading widget, two stacked labels that take the spare
 * width, and an optional trailing widget. Both labels are made even for empty text, so subtitle()
 * has one to give in either case.
 */
#include "features/card_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit.h"

namespace m = ui::metrics;

CardRow::CardRow(QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing, CardRowStyle style)
    : ui::Card(ui::Card::Variant::Filled),
      _title(ui::label(title, ui::TextStyle::BodyLarge)),
      _subtitle(ui::label(subtitle, style.subtitleText)) {
  setColor(Qt::transparent);
  contentLayout()->setContentsMargins(m::forDirection(style.padding, layoutDirection()));
  auto* line = new QHBoxLayout;
  line->setSpacing(m::leadingGap);
  // A null leading or trailing widget is left out of the line, so no gap is kept for it.
  if (leading) line->addWidget(leading, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(m::lineGap);
  _title->setWordWrap(style.wrap);
  texts->addWidget(_title);
  _subtitle->setWordWrap(style.wrap);
  ui::setTextColor(_subtitle, ui::ColorRole::OnSurfaceVariant);
  texts->addWidget(_subtitle);
  line->addLayout(texts, 1);
  if (trailing) line->addWidget(trailing, 0, Qt::AlignVCenter);
  contentLayout()->addLayout(line);
  // Only once it is in the card: a label without a parent is a window of its own.
  if (subtitle.isEmpty()) _subtitle->hide();
}
