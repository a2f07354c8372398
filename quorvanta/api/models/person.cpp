/*
 * Reads people, meeting participants and the overview of one person from JSON. Single fields of
 * the wrong kind fall back to an empty text, none or the field's default. The overview is stricter
 * about its structure: its person and lists go through the json helpers, which are given a name
 * for the value being read, before the smaller readers take each map.
 */
#include "api/models/person.h"

#include <cmath>

#include "core/json_util.h"

namespace qv {

Person Person::fromJson(const QJsonObject& json) {
  Person person;
  person.id = json.value(QStringLiteral("id")).toString();
  person.name = json.value(QStringLiteral("name")).toString();
  person.email = json.value(QStringLiteral("email")).toString();
  const QJsonValue count = json.value(QStringLiteral("meet_count"));
  // Cuts towards zero, so 3.9 counts as 3; anything but a number leaves the field's default.
  if (count.isDouble()) person.meetCount = int(std::trunc(count.toDouble()));
  return person;
}

// Tells whether a list element has a usable id. A numeric id does not qualify, matching fromJson,
// which would read it as empty.
bool Person::listable(const QJsonValue& element) {
  const QJsonValue id = element.toObject().value(QStringLiteral("id"));
  return element.isObject() && id.isString() && !id.toString().isEmpty();
}

Participant Participant::fromJson(const QJsonObject& json) {
  Participant participant;
  participant.person = Person::fromJson(json.value(QStringLiteral("person")).toObject());
  const QJsonValue label = json.value(QStringLiteral("speaker_label"));
  // An empty label is still stored; only a value that is not a text leaves the default.
  if (label.isString()) participant.speakerLabel = label.toString();
  return participant;
}

namespace {

// Keeps an empty text as present, so callers can tell "" from a missing or odd value.
std::optional<QString> textAt(const QJsonObject& json, const char* key) {
  const QJsonValue value = json.value(QLatin1String(key));
  if (!value.isString()) return std::nullopt;
  return value.toString();
}

// A list of maps that may be absent or null (then empty).
QList<QJsonObject> mapsAt(const QJsonObject& json, const char* key) {
  const QJsonValue value = json.value(QLatin1String(key));
  if (value.isUndefined() || value.isNull()) return {};
  return json::asObjectList(value, QStringLiteral("PersonOverview \"%1\"").arg(QLatin1String(key)));
}

}  // namespace

PersonMeeting PersonMeeting::fromJson(const QJsonObject& json) {
  return {json.value(QStringLiteral("id")).toString(), textAt(json, "title"), textAt(json, "started_at"),
          json::wholeNumber(json.value(QStringLiteral("duration_sec")))};
}

PersonTask PersonTask::fromJson(const QJsonObject& json) {
  return {textAt(json, "task"), textAt(json, "due"), textAt(json, "meeting_title"),
          json.value(QStringLiteral("meeting_id")).toString()};
}

PersonOverview PersonOverview::fromJson(const QJsonObject& json) {
  PersonOverview overview;
  // Unlike the lists below, the person has no shortcut for an absent or null value: it goes to
  // json::asObject as it is.
  overview.person = Person::fromJson(
      json::asObject(json.value(QStringLiteral("person")), QStringLiteral("PersonOverview \"person\"")));
  for (const QJsonObject& meeting : mapsAt(json, "meetings")) overview.meetings << PersonMeeting::fromJson(meeting);
  for (const QJsonObject& task : mapsAt(json, "open_tasks")) overview.openTasks << PersonTask::fromJson(task);
  for (const QJsonObject& task : mapsAt(json, "done_tasks")) overview.doneTasks << PersonTask::fromJson(task);
  return overview;
}

}  // namespace qv
