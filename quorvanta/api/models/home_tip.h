#pragma once
// A tip the service sends with the meeting list, shown as a card at the head of the home list.
// The reader never fails: a value of another kind reads as the empty text.

#include <QJsonObject>
#include <QString>

namespace qv {

struct HomeTip {
  QString id;     // names the card and chooses its colour; a whole number as its digits
  QString text;   // the tip; a tip without text is not shown
  QString route;  // where a tap leads; empty when the tip leads nowhere

  static HomeTip fromJson(const QJsonObject& json);
  bool operator==(const HomeTip&) const = default;
};

}  // namespace qv
