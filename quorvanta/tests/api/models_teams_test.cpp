// The team record: the list's summary and a team's own answer.

#include "api/models/team.h"
#include "core/json_util.h"

#include <gtest/gtest.h>

namespace {

// Text that does not decode must not be passed, because the decoded value is dereferenced
// directly.
QJsonObject obj(const char* text) { return json::decode(QByteArray(text))->toObject(); }

}  // namespace

TEST(TeamRecord, ReadsTheSummaryAndTheDetail) {
  const qv::Team summary =
      qv::Team::fromJson(obj(R"({"id":"t","name":"Core","member_count":3.7,"meeting_count":2,"role":"owner"})"));
  EXPECT_EQ(summary.id, QStringLiteral("t"));
  EXPECT_EQ(summary.name, QStringLiteral("Core"));
  // Counts drop their fraction: 3.7 members read as 3, not 4.
  EXPECT_EQ(summary.memberCount, 3);
  EXPECT_EQ(summary.meetingCount, 2);
  EXPECT_EQ(summary.role, qv::TeamRole::Owner);
  // The flag comes from its own key, is_owner, so the role "owner" alone leaves it false.
  EXPECT_FALSE(summary.isOwner);

  const qv::Team detail = qv::Team::fromJson(obj(R"({"name":"X","is_owner":true,"join_code":"AB12",
      "meetings":[{"meeting_id":"m1","title":"Plan","started_at":"2024-05-01T10:00:00Z","shared_by":"Ann"},
                  {"meeting_id":"m2","title":5,"shared_by":42},{"meeting_id":"m3","shared_by":null},7],
      "members":[{"name":"Ann","role":"owner"},{"name":3},"x"]})"));
  EXPECT_TRUE(detail.isOwner);
  EXPECT_EQ(detail.joinCode, QStringLiteral("AB12"));
  const QList<qv::TeamSharedMeeting> meetings{
      {"m1", QStringLiteral("Plan"), QStringLiteral("2024-05-01T10:00:00Z"), QStringLiteral("Ann")},
      {"m2", std::nullopt, std::nullopt, QStringLiteral("42")},
      {"m3", std::nullopt, std::nullopt, std::nullopt},
      {}};  // an element that is no map: an empty row, as the page always showed it
  EXPECT_EQ(detail.meetings, meetings);
  // A role that is absent reads as Member, and the text "x" in place of a map still takes up a
  // row, equal to a default member.
  const QList<qv::TeamMember> members{
      {QStringLiteral("Ann"), qv::TeamRole::Owner}, {std::nullopt, qv::TeamRole::Member}, {}};
  EXPECT_EQ(detail.members, members);
  EXPECT_TRUE(detail.members[0].isOwner());
}

TEST(TeamRecord, TeamTaskShowsAnyValueAndGroupsByATextOwner) {
  const QJsonObject json = obj(R"({"task":"Ship","done":true,"owner":" Ann ","due":5,"meeting_title":"Sync",
      "meeting_id":"m1","idx":2})");
  const qv::TeamTask task = qv::TeamTask::fromJson(json);
  EXPECT_EQ(task.task, QStringLiteral("Ship"));
  EXPECT_TRUE(task.done);
  EXPECT_EQ(task.ownerName, QStringLiteral(" Ann "));
  // Blanks around the name are kept in both fields; nothing here trims " Ann ".
  EXPECT_EQ(task.owner, QStringLiteral(" Ann "));
  EXPECT_EQ(task.due, QStringLiteral("5"));
  EXPECT_EQ(task.meetingTitle, QStringLiteral("Sync"));
  EXPECT_EQ(task.meetingId, QStringLiteral("m1"));
  EXPECT_EQ(task.idx, QJsonValue(2));
  EXPECT_EQ(task.raw, json);
  // The key joins meeting id and index with a hyphen: "m1" and 2 give "m1-2".
  EXPECT_EQ(task.reminderKey(), QStringLiteral("m1-2"));

  // An owner that is no text is shown but groups with the ownerless; only a text names a meeting.
  const qv::TeamTask odd =
      qv::TeamTask::fromJson(obj(R"({"task":3,"done":"yes","owner":7,"due":null,"meeting_id":4})"));
  EXPECT_FALSE(odd.task);
  EXPECT_FALSE(odd.done);
  // The number 7 is shown as "7" through owner, while ownerName stays empty and carries the
  // grouping.
  EXPECT_EQ(odd.ownerName, QString());
  EXPECT_EQ(odd.owner, QStringLiteral("7"));
  EXPECT_FALSE(odd.due);
  EXPECT_FALSE(odd.meetingTitle);
  EXPECT_FALSE(odd.meetingId);
  // An absent index stays undefined and so cannot be mistaken for index 0.
  EXPECT_TRUE(odd.idx.isUndefined());
}

TEST(TeamRecord, DefaultsForEveryMissingOrOddField) {
  for (const char* shape : {R"({})", R"({"id":1,"name":null,"member_count":"3","is_owner":"true","join_code":12,
                                   "meetings":{},"members":"all"})"}) {
    const qv::Team team = qv::Team::fromJson(obj(shape));
    // Both shapes must end equal to a default Team: "3" is not parsed as a count and "true" is not
    // taken as a flag.
    EXPECT_EQ(team, qv::Team{}) << shape;
  }
}
