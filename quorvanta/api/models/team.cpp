/*
 * Reads teams and their shared tasks from JSON. Fields pass through one of two kinds of reader:
 * strict ones that accept a single JSON kind and otherwise fall back, and shownAt, which turns any
 * value but null into display text through teamText. The same teamText also builds the reminder
 * key, so a change to its format changes the keys as well.
 */
#include "api/models/team.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace qv {

namespace {

std::optional<QString> textAt(const QJsonObject& json, const char* key) {
  const QJsonValue value = json.value(QLatin1String(key));
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

int countAt(const QJsonObject& json, const char* key) {
  // Truncates toward zero, so 4.9 reads as 4; a value that is no number counts as 0.
  return int(std::trunc(json.value(QLatin1String(key)).toDouble()));
}


std::optional<QString> shownAt(const QJsonObject& json, const char* key) {
  const QJsonValue value = json.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) return std::nullopt;
  return teamText(value);
}

}  // namespace

QString teamText(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String: return value.toString();
    // Fifteen digits hide binary rounding, so 0.1 + 0.2 shows as 0.3, and a whole number such as
    // 12 gets no decimal point. From 1e15 up the 'g' format switches to an exponent.
    case QJsonValue::Double: return QString::number(value.toDouble(), 'g', 15);
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default: return {};
  }
}

TeamTask TeamTask::fromJson(const QJsonObject& json) {
  TeamTask task;
  task.task = textAt(json, "task");
  task.done = json.value(QStringLiteral("done")).toBool();
  // The same key is read twice: an owner of 7 gives an empty ownerName but an owner of "7", so the
  // task is shown with its owner yet grouped with those that have no owner text.
  task.ownerName = json.value(QStringLiteral("owner")).toString();
  task.owner = shownAt(json, "owner");
  task.due = shownAt(json, "due");
  task.meetingTitle = shownAt(json, "meeting_title");
  task.meetingId = textAt(json, "meeting_id");
  // Kept as a QJsonValue, so an odd or missing index survives unchanged instead of turning into 0.
  task.idx = json.value(QStringLiteral("idx"));
  task.raw = json;
  return task;
}

// Meeting "m1" with index 3 gives "m1-3"; a missing meeting id leaves "-3", and a missing index
// leaves "m1-".
QString TeamTask::reminderKey() const { return meetingId.value_or(QString()) + QLatin1Char('-') + teamText(idx); }

TeamRole teamRoleFromJson(const QJsonValue& json) {
  // The match is exact and case-sensitive: "Owner" reads as a member.
  return json.toString() == QLatin1String("owner") ? TeamRole::Owner : TeamRole::Member;
}

Team Team::fromJson(const QJsonObject& json) {
  Team team;
  team.id = json.value(QStringLiteral("id")).toString();
  team.name = textAt(json, "name");
  team.memberCount = countAt(json, "member_count");
  team.meetingCount = countAt(json, "meeting_count");
  team.role = teamRoleFromJson(json.value(QStringLiteral("role")));
  // Read from its own key and not derived from the role, so the two can differ when an answer
  // carries just one of them.
  team.isOwner = json.value(QStringLiteral("is_owner")).toBool();
  team.joinCode = textAt(json, "join_code");
  for (const QJsonValue& value : json.value(QStringLiteral("meetings")).toArray()) {
    // An element that is no map becomes an empty meeting rather than being skipped, so the list
    // keeps the length and order of the answer.
    const QJsonObject entry = value.toObject();
    TeamSharedMeeting meeting;
    meeting.meetingId = entry.value(QStringLiteral("meeting_id")).toString();
    meeting.title = textAt(entry, "title");
    meeting.startedAt = textAt(entry, "started_at");
    meeting.sharedBy = shownAt(entry, "shared_by");
    team.meetings.append(meeting);
  }
  for (const QJsonValue& value : json.value(QStringLiteral("members")).toArray()) {
    const QJsonObject entry = value.toObject();
    team.members.append({textAt(entry, "name"), teamRoleFromJson(entry.value(QStringLiteral("role")))});
  }
  return team;
}

}  // namespace qv
