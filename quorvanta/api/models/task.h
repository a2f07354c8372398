#pragma once
// One action item seen from the task list: an element of the "tasks" answer, addressed by its
// meeting id and its index in that meeting's action items.
//
// The reader is lenient as the task list always was: a missing or odd value reads as its default
// and never fails the list. A task without a usable index fails only its own actions
// (`requireIndex`), so that it never acts on another item of the meeting.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// In the app's namespace: the name would otherwise stand beside QCoro::Task in every coroutine.
namespace qv {

struct Task {
  QString meetingId;                    // empty unless a text
  std::optional<int> idx;               // a whole number from 0 up; none otherwise
  std::optional<QString> task;          // text form; none when absent or null
  bool done = false;                    // true only when exactly true
  std::optional<QString> owner;         // text form; none when absent or null ("Unassigned" kept as sent)
  bool ownerGeneric = false;            // the owner is the label of an unnamed speaker
  std::optional<QString> due;           // the due day in free words; none unless a text
  std::optional<QString> dueDate;       // "yyyy-MM-dd" as sent; none unless a text
  std::optional<QString> meetingTitle;  // text form; none when absent or null
  std::optional<QString> startedAt;     // the meeting's start, ISO-8601 as sent; none unless a text

  static Task fromJson(const QJsonObject& json);
};

}  // namespace qv

// The index of an item as a request about it names it: JsonTypeError naming `record` when the
// record has none.
int requireIndex(const std::optional<int>& idx, const QString& record);

// Field readers shared by the task and self-space records.
namespace records {
// An item index: a whole number from 0 up, else none.
std::optional<int> itemIndex(const QJsonValue& value);
// The text form of a value (as jsonText shows it); none when absent or null.
std::optional<QString> textForm(const QJsonObject& json, const QString& key);
// The value when it is a text; none for any other kind.
std::optional<QString> textOnly(const QJsonObject& json, const QString& key);
}  // namespace records
