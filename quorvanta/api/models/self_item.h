#pragma once
// The elements of the self space: a to-do, reminder, idea or decision (`SelfItem`) drawn from a
// note to self, and the note itself (`SelfTalk`).
//
// The readers are lenient as the self space always was: a missing or odd value reads as its
// default and never fails the space. An item without a usable index fails only its own actions
// (`requireIndex`).

#include <QJsonObject>
#include <QString>

#include <optional>

namespace qv {

struct SelfItem {
  QString meetingId;                 // the note the item was drawn from; empty unless a text
  std::optional<int> idx;            // its index in the note's minutes list; none unless a whole number from 0 up
  std::optional<QString> task;       // a to-do's text; none when absent, empty unless a text
  std::optional<QString> text;       // the text of the other kinds; none when absent, empty unless a text
  bool done = false;                 // to-dos; true only when exactly true
  bool pinned = false;               // true only when exactly true
  std::optional<QString> dueDate;    // to-dos: "yyyy-MM-dd" as sent; none unless a text
  std::optional<QString> due;        // to-dos: the due day in free words; none unless a text
  std::optional<QString> startedAt;  // ISO-8601 as sent; none unless a text

  static SelfItem fromJson(const QJsonObject& json);
};

struct SelfTalk {
  QString id;                        // the note's meeting id; empty unless a text
  std::optional<QString> title;      // none unless a text
  std::optional<QString> startedAt;  // ISO-8601 as sent; none unless a text
  QString summary;                   // empty unless a text

  static SelfTalk fromJson(const QJsonObject& json);
};

}  // namespace qv
