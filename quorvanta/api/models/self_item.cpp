/*
 * Turns JSON objects into self-space records, giving each field a fallback instead of failing the
 * record. The index and most optional texts go through the readers shared with the task list,
 * while presentText covers the two fields where a present key counts whatever its kind.
 */
#include "api/models/self_item.h"

#include <QJsonValue>

#include "api/models/task.h"

namespace qv {

namespace {

// The value of a key that is present, read as a text (another kind reads as empty).
std::optional<QString> presentText(const QJsonObject& json, const QString& key) {
  // {"task": 5} gives an empty text and {} gives none; records::textOnly would give none for both.
  if (!json.contains(key)) return std::nullopt;
  return json.value(key).toString();
}

}  // namespace

SelfItem SelfItem::fromJson(const QJsonObject& json) {
  SelfItem item;
  item.meetingId = json.value(QStringLiteral("meeting_id")).toString();
  // An index of -1 stays none rather than falling back to 0, which would address the first item.
  item.idx = records::itemIndex(json.value(QStringLiteral("idx")));
  item.task = presentText(json, QStringLiteral("task"));
  item.text = presentText(json, QStringLiteral("text"));
  item.done = json.value(QStringLiteral("done")).toBool();
  item.pinned = json.value(QStringLiteral("pinned")).toBool();
  item.dueDate = records::textOnly(json, QStringLiteral("due_date"));
  item.due = records::textOnly(json, QStringLiteral("due"));
  item.startedAt = records::textOnly(json, QStringLiteral("started_at"));
  return item;
}

SelfTalk SelfTalk::fromJson(const QJsonObject& json) {
  SelfTalk talk;
  talk.id = json.value(QStringLiteral("id")).toString();
  talk.title = records::textOnly(json, QStringLiteral("title"));
  talk.startedAt = records::textOnly(json, QStringLiteral("started_at"));
  talk.summary = json.value(QStringLiteral("summary")).toString();
  return talk;
}

}  // namespace qv
