#pragma once
// A row of a list or a sheet on a card of its own, transparent unless the caller tints it: a
// leading widget, a title over a second line, and an optional trailing widget (an action, a badge,
// a chevron).
//
// Usage:
//   auto* row = new CardRow(icon, l10n->minutesLanguage(), languageName, chevron,
//                           {.subtitleText = ui::TextStyle::BodySmall, .wrap = false});
//   row->setClickable(true);
//   connect(row, &ui::Card::clicked, this, [this] { pickLanguage(); });
//   row->subtitle()->setText(newName);   // the second line stays, hidden while it was given empty

#include <QMargins>
#include <QString>

#include "ui/card.h"
#include "ui/metrics.h"
#include "ui/theme.h"

class QLabel;

// How a CardRow's texts and padding look.
struct CardRowStyle {
  ui::TextStyle subtitleText = ui::TextStyle::BodySmall;
  bool wrap = true;  // the title and the second line wrap; otherwise each keeps to one line
  // Around the content, as it stands left to right (mirrored in a right-to-left layout).
  QMargins padding = ui::metrics::uniform(ui::metrics::cardPadding);
};

class CardRow : public ui::Card {
 public:
  CardRow(QWidget* leading, const QString& title, const QString& subtitle, QWidget* trailing = nullptr,
          CardRowStyle style = {});

  QLabel* title() const { return _title; }
  QLabel* subtitle() const { return _subtitle; }

 private:
  QLabel* _title;
  QLabel* _subtitle;
};
