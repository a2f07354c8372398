#pragma once
// Small answers the service gives about meetings that are not a meeting themselves: the vibe
// reading of one meeting, and the briefs of what earlier meetings of a title left open.
//
// The readers are as lenient as the screens always were: a value of an odd kind reads as its
// text form or as absent, never as an error.

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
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

// What the earlier meetings of one title left open, for the reminder before the next one.
struct PrepBrief {
  int open = 0;                    // open action items; 0 unless a whole number
  std::optional<QString> topOwner; // who holds most of them; none unless a non-empty text
  int topOwnerCount = 0;           // how many that one holds; 0 unless a whole number

  // A value that is not a map reads as a brief with nothing open.
  static PrepBrief fromJson(const QJsonValue& json);
  bool operator==(const PrepBrief&) const = default;
};

// The briefs by meeting title, as the service answers them.
using PrepBriefs = QMap<QString, PrepBrief>;
PrepBriefs prepBriefsFromJson(const QJsonObject& json);
