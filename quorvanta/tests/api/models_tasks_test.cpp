// The task record: fields from the service's shapes, the defaults of missing or odd values, and
// the index that a task's own actions require.

#include "api/models/task.h"
#include "core/json_util.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

#include <functional>

namespace {

QJsonObject object(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

}  // namespace

TEST(TaskRecord, FieldsFromTheAnswer) {
  const qv::Task t = qv::Task::fromJson(object(R"({"meeting_id":"m1","idx":2,"task":"Send the deck","done":true,
      "owner":"SPEAKER_1","owner_generic":true,"due":"Friday","due_date":"2026-03-09",
      "meeting_title":"Sync","started_at":"2026-03-02T10:00:00Z"})"));
  EXPECT_EQ(t.meetingId, "m1");
  EXPECT_EQ(t.idx, 2);
  EXPECT_EQ(t.task, "Send the deck");
  EXPECT_TRUE(t.done);
  EXPECT_EQ(t.owner, "SPEAKER_1");
  EXPECT_TRUE(t.ownerGeneric);
  EXPECT_EQ(t.due, "Friday");
  EXPECT_EQ(t.dueDate, "2026-03-09");
  EXPECT_EQ(t.meetingTitle, "Sync");
  EXPECT_EQ(t.startedAt, "2026-03-02T10:00:00Z");
}

TEST(TaskRecord, MissingAndOddValuesReadAsDefaults) {
  struct Case {
    const char* json;
    std::function<bool(const qv::Task&)> holds;
  };
  const Case cases[] = {
      {"{}",
       [](const qv::Task& t) {
         return t.meetingId.isEmpty() && !t.idx && !t.task && !t.done && !t.owner && !t.ownerGeneric && !t.due &&
                !t.dueDate && !t.meetingTitle && !t.startedAt;
       }},
      // Nulls are absent values.
      {R"({"task":null,"owner":null,"meeting_title":null,"due":null,"due_date":null})",
       [](const qv::Task& t) { return !t.task && !t.owner && !t.meetingTitle && !t.due && !t.dueDate; }},
      // Texts to show take any other value's text form; dates and instants count only as texts.
      {R"({"task":5,"owner":true,"meeting_title":7,"due":3,"due_date":20250101,"started_at":1})",
       [](const qv::Task& t) {
         return t.task == "5" && t.owner == "true" && t.meetingTitle == "7" && !t.due && !t.dueDate && !t.startedAt;
       }},
      // Done and the unnamed-speaker mark only when exactly true; an id that is no text reads as empty.
      {R"({"done":"yes","owner_generic":1,"meeting_id":12})",
       [](const qv::Task& t) { return !t.done && !t.ownerGeneric && t.meetingId.isEmpty(); }},
      // An index counts only as a whole number from 0 up.
      {R"({"idx":3.0})", [](const qv::Task& t) { return t.idx == 3; }},
      {R"({"idx":3.5})", [](const qv::Task& t) { return !t.idx; }},
      {R"({"idx":-1})", [](const qv::Task& t) { return !t.idx; }},
      {R"({"idx":"3"})", [](const qv::Task& t) { return !t.idx; }},
      {R"({"idx":4294967296})", [](const qv::Task& t) { return !t.idx; }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds(qv::Task::fromJson(object(c.json)))) << c.json;
}

TEST(TaskRecord, ActionsRequireAnIndex) {
  EXPECT_EQ(requireIndex(qv::Task::fromJson(object(R"({"idx":0})")).idx, "task"), 0);
  EXPECT_THROW(requireIndex(qv::Task::fromJson(object(R"({"idx":"0"})")).idx, "task"), JsonTypeError);
}
