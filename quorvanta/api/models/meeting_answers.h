#pragma once
// Small answers the service gives about meetings that are not a meeting themselves: the vibe
// reading of one meeting, the briefs of what earlier meetings of a title left open, and the
// answer to a question asked across all meetings; the forms of a misheard term and a replacement
// of one.
//
// The readers are as lenient as the screens always were: a value of an odd kind reads as its
// text form or as absent, never as an error.

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv {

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

// One meeting an answer across all meetings rests on; each part may be absent.
struct AskSource {
  std::optional<QString> title;  // text form of "title"; none when absent or null
  QString startedAt;             // text form of "started_at"; empty when absent
  QString quote;                 // text form of "quote"; empty when absent
  QString meetingId;             // text form of "meeting_id"; empty when absent

  // A value that is not a map reads as a source with every part absent.
  static AskSource fromJson(const QJsonValue& json);
  bool operator==(const AskSource&) const = default;
};

// The answer to a question asked across all meetings.
struct AccountAnswer {
  QString answer;            // empty unless a text
  QList<AskSource> sources;  // one per element of "sources" (not a list: none)

  static AccountAnswer fromJson(const QJsonObject& json);
  bool operator==(const AccountAnswer&) const = default;
};

// One form a term was misheard as in a meeting's transcript.
struct TermVariant {
  QString text;   // empty unless a text
  int count = 0;  // places it occurs; the whole part of a number, 0 otherwise

  // A value that is not a map reads as an empty form.
  static TermVariant fromJson(const QJsonValue& json);
  bool operator==(const TermVariant&) const = default;
};

// The outcome of replacing a term everywhere in a meeting.
struct TermReplacement {
  int replaced = 0;                  // places replaced; the whole part of a number, 0 otherwise
  QList<TermVariant> suggestions;    // close forms found when nothing matched (not a list: none)

  static TermReplacement fromJson(const QJsonObject& json);
  bool operator==(const TermReplacement&) const = default;
};

}  // namespace qv
