// The self-space records: fields from the service's shapes and the defaults of missing or odd
// values, which never fail the space.

#include "api/models/self_space.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

#include <functional>

namespace {

QJsonObject object(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

}  // namespace

TEST(SelfSpaceRecord, ListsAndTheirElements) {
  const qv::SelfSpace space = qv::SelfSpace::fromJson(object(R"({"processing":2,
      "todos":[{"meeting_id":"n1","idx":0,"task":"Call the bank","done":true,"pinned":true,
                "due_date":"2026-03-09","due":"Monday","started_at":"2026-03-02T10:00:00Z"}],
      "ideas":[{"meeting_id":"n2","idx":1,"text":"Plants"}],
      "talks":[{"id":"n1","title":"Morning","started_at":"2026-03-02T10:00:00Z","summary":"The bank"}]})"));
  EXPECT_EQ(space.processing, 2);
  ASSERT_EQ(space.todos.size(), 1);
  const qv::SelfItem& todo = space.todos[0];
  EXPECT_EQ(todo.meetingId, "n1");
  EXPECT_EQ(todo.idx, 0);
  EXPECT_EQ(todo.task, "Call the bank");
  EXPECT_FALSE(todo.text);
  EXPECT_TRUE(todo.done);
  EXPECT_TRUE(todo.pinned);
  EXPECT_EQ(todo.dueDate, "2026-03-09");
  EXPECT_EQ(todo.due, "Monday");
  EXPECT_EQ(todo.startedAt, "2026-03-02T10:00:00Z");
  ASSERT_EQ(space.ideas.size(), 1);
  EXPECT_EQ(space.ideas[0].text, "Plants");
  EXPECT_TRUE(space.reminders.isEmpty());
  EXPECT_TRUE(space.decisions.isEmpty());
  ASSERT_EQ(space.talks.size(), 1);
  EXPECT_EQ(space.talks[0].id, "n1");
  EXPECT_EQ(space.talks[0].title, "Morning");
  EXPECT_EQ(space.talks[0].startedAt, "2026-03-02T10:00:00Z");
  EXPECT_EQ(space.talks[0].summary, "The bank");
}

TEST(SelfSpaceRecord, MissingAndOddValuesReadAsDefaults) {
  struct Case {
    const char* json;
    std::function<bool(const qv::SelfSpace&)> holds;
  };
  const Case cases[] = {
      {"{}",
       [](const qv::SelfSpace& s) {
         return s.processing == 0 && s.todos.isEmpty() && s.reminders.isEmpty() && s.ideas.isEmpty() &&
                s.decisions.isEmpty() && s.talks.isEmpty();
       }},
      // A fraction of a note is not counted; a count that is not a number is none.
      {R"({"processing":1.9})", [](const qv::SelfSpace& s) { return s.processing == 1; }},
      {R"({"processing":"2"})", [](const qv::SelfSpace& s) { return s.processing == 0; }},
      // A list of another kind is empty; an element that is not a map is an empty item.
      {R"({"todos":{"task":"x"},"ideas":["x"]})",
       [](const qv::SelfSpace& s) { return s.todos.isEmpty() && s.ideas.size() == 1 && !s.ideas[0].text; }},
      // A text key that is present counts as present, empty unless a text; flags only when exactly true.
      {R"({"todos":[{"task":null,"text":5,"done":"yes","pinned":1,"idx":"1","meeting_id":7}]})",
       [](const qv::SelfSpace& s) {
         const qv::SelfItem& t = s.todos[0];
         return t.task == "" && t.text == "" && !t.done && !t.pinned && !t.idx && t.meetingId.isEmpty();
       }},
      // Dates and instants count only as texts.
      {R"({"todos":[{"due_date":20260309,"due":3,"started_at":1}]})",
       [](const qv::SelfSpace& s) { return !s.todos[0].dueDate && !s.todos[0].due && !s.todos[0].startedAt; }},
      {R"({"talks":[{"id":3,"title":4,"summary":null}]})",
       [](const qv::SelfSpace& s) {
         return s.talks[0].id.isEmpty() && !s.talks[0].title && s.talks[0].summary.isEmpty();
       }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds(qv::SelfSpace::fromJson(object(c.json)))) << c.json;
}
