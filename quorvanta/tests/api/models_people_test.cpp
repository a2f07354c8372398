// The people records: what each shape of the service's answer reads as.

#include "api/models/person.h"
#include "core/json_util.h"

#include <gtest/gtest.h>

namespace {

// The text has to decode, because the result is dereferenced directly; a top-level value that is
// not a map would turn into an empty object.
QJsonObject obj(const char* text) { return json::decode(QByteArray(text))->toObject(); }

}  // namespace

TEST(PersonRecord, ReadsEachShapeLeniently) {
  struct Case {
    const char* json;
    qv::Person expected;
  };
  const Case cases[] = {
      {R"({"id":"p1","name":"Anna","email":"a@b.c","meet_count":3})", {"p1", "Anna", "a@b.c", 3}},
      {R"({})", {"", "", "", 0}},
      // A fraction is truncated; other kinds read as their default, as the rows always showed them.
      {R"({"id":"p","name":"N","meet_count":2.9})", {"p", "N", "", 2}},
      {R"({"id":7,"name":null,"email":false,"meet_count":"4"})", {"", "", "", 0}},
  };
  // The JSON text is printed on failure, since the rows carry no name of their own.
  for (const Case& c : cases) EXPECT_EQ(qv::Person::fromJson(obj(c.json)), c.expected) << c.json;
}

TEST(PersonRecord, ParticipantKeepsOnlyATextLabel) {
  const qv::Participant bound =
      qv::Participant::fromJson(obj(R"({"person":{"id":"p","name":"Bo"},"speaker_label":"S1"})"));
  EXPECT_EQ(bound.person, (qv::Person{"p", "Bo", "", 0}));
  EXPECT_EQ(bound.speakerLabel, QStringLiteral("S1"));
  // The label is optional: the number 3 leaves it unset instead of becoming the text "3".
  EXPECT_FALSE(qv::Participant::fromJson(obj(R"({"person":{"id":"p"},"speaker_label":3})")).speakerLabel);
  // A participant without a person is still readable and gets a default Person, whereas
  // PersonOverview below rejects a missing person.
  EXPECT_EQ(qv::Participant::fromJson(obj(R"({"speaker_label":null})")).person, qv::Person{});
}

TEST(PersonRecord, OverviewNeedsThePersonAndListsOfMaps) {
  const qv::PersonOverview full = qv::PersonOverview::fromJson(obj(R"({"person":{"id":"p","name":"Ann"},
      "meetings":[{"id":"m","title":"Plan","started_at":"2025-05-01T08:30:00Z","duration_sec":61},
                  {"id":"n","title":7,"duration_sec":1.5}],
      "open_tasks":null,
      "done_tasks":[{"task":"Ship","due":"Friday","meeting_title":"Plan","meeting_id":"m"},{"task":3,"due":null}]})"));
  EXPECT_EQ(full.person.name, QStringLiteral("Ann"));
  const QList<qv::PersonMeeting> meetings{
      {"m", QStringLiteral("Plan"), QStringLiteral("2025-05-01T08:30:00Z"), 61},
      {"n", std::nullopt, std::nullopt, std::nullopt}};  // only a text titles it, only whole seconds count
  EXPECT_EQ(full.meetings, meetings);
  EXPECT_TRUE(full.openTasks.isEmpty());
  // The second task came with a number for its text and a null due, so it must equal a PersonTask
  // with nothing set.
  const QList<qv::PersonTask> done{{QStringLiteral("Ship"), QStringLiteral("Friday"), QStringLiteral("Plan"), "m"}, {}};
  EXPECT_EQ(full.doneTasks, done);
  // Null stood for an empty list above, but each of these breaks one rule: person absent, person a
  // list, a list that is a map, a number as element, a text as list.
  for (const char* bad : {R"({})", R"({"person":[]})", R"({"person":{},"meetings":{}})",
                          R"({"person":{},"open_tasks":[1]})", R"({"person":{},"done_tasks":"x"})"}) {
    try {
      qv::PersonOverview::fromJson(obj(bad));
      ADD_FAILURE() << bad;
    } catch (const JsonTypeError& e) {
      EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("PersonOverview \""))) << e.what();
    }
  }
}
