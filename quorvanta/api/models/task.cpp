/*
 * Reads a task from JSON and provides the field readers that the self-space records use too. An
 * unusable index is stored as none while loading; it becomes an error when requireIndex is called
 * for it.
 */
#include "api/models/task.h"

#include <QJsonValue>

#include <limits>

#include "core/json_util.h"

namespace records {

std::optional<int> itemIndex(const QJsonValue& value) {
  const std::optional<qint64> n = json::wholeNumber(value);
  // The upper bound is checked while the number is still 64 bits wide: 2147483648 gives none
  // instead of being narrowed to an int that names another item.
  if (!n || *n < 0 || *n > std::numeric_limits<int>::max()) return std::nullopt;
  return int(*n);
}

std::optional<QString> textForm(const QJsonObject& json, const QString& key) {
  const QJsonValue value = json.value(key);
  // A missing key reads as undefined, so both checks are needed for absent and null to give none;
  // an empty text is neither and goes on to jsonText.
  if (value.isNull() || value.isUndefined()) return std::nullopt;
  return jsonText(value);
}

std::optional<QString> textOnly(const QJsonObject& json, const QString& key) {
  const QJsonValue value = json.value(key);
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

}  // namespace records

int requireIndex(const std::optional<int>& idx, const QString& record) {
  if (!idx) throw JsonTypeError(QStringLiteral("The %1 has no item index (a whole number from 0 up)").arg(record));
  return *idx;
}

qv::Task qv::Task::fromJson(const QJsonObject& json) {
  qv::Task t;
  t.meetingId = json.value(QStringLiteral("meeting_id")).toString();
  t.idx = records::itemIndex(json.value(QStringLiteral("idx")));
  t.task = records::textForm(json, QStringLiteral("task"));
  t.done = json.value(QStringLiteral("done")).toBool();
  t.owner = records::textForm(json, QStringLiteral("owner"));
  t.ownerGeneric = json.value(QStringLiteral("owner_generic")).toBool();
  t.due = records::textOnly(json, QStringLiteral("due"));
  t.dueDate = records::textOnly(json, QStringLiteral("due_date"));
  t.meetingTitle = records::textForm(json, QStringLiteral("meeting_title"));
  t.startedAt = records::textOnly(json, QStringLiteral("started_at"));
  return t;
}
