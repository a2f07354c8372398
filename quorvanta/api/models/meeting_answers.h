#pragma once
// Small answers the service gives about meetings that are not a meeting themselves: the vibe
// reading of one meeting.
//
// The readers are as lenient as the screens always were: a value of an odd kind reads as its
// text form or as absent, never as an error.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The mood of a meeting as the service reads it.
struct Vibe {
  bool thin = false;               // too little said to read a mood; true only when exactly true
  QString tone;                    // text form of "tone", trimmed; empty when absent
  QString pace;                    // text form of "pace", trimmed; empty when absent
  std::optional<QString> oneLine;  // none unless a non-empty text
  QStringList evidence;            // text form of each element of "evidence" (not a list: none)
  std::optional<QString> quote;    // the quote's words; none unless a non-empty text
  QString quoteBy;                 // text form of the quote's speaker; empty when absent
  QJsonObject raw;                 // the whole answer as sent, for whoever needs more of it

  static Vibe fromJson(const QJsonObject& json);
  bool operator==(const Vibe&) const = default;
};
