// The team record: the list's summary and a team's own answer.

#include "api/models/team.h"
#include "core/json_util.h"

#include <gtest/gtest.h>

namespace {

QJsonObject obj(const char* text) { return json::decode(QByteArray(text))->toObject(); }

}  // namespace

TEST(TeamRecord, ReadsTheSummaryAndTheDetail) {
  const Team summary =
      Team::fromJson(obj(R"({"id":"t","name":"Core","member_count":3.7,"meeting_count":2,"role":"owner"})"));
  EXPECT_EQ(summary.id, QStringLiteral("t"));
  EXPECT_EQ(summary.name, QStringLiteral("Core"));
  EXPECT_EQ(summary.memberCount, 3);
  EXPECT_EQ(summary.meetingCount, 2);
  EXPECT_EQ(summary.role, QStringLiteral("owner"));
  EXPECT_FALSE(summary.isOwner);

  const Team detail = Team::fromJson(obj(R"({"name":"X","is_owner":true,"join_code":"AB12",
      "meetings":[{"meeting_id":"m1","title":"Plan","started_at":"2024-05-01T10:00:00Z","shared_by":"Ann"},
                  {"meeting_id":"m2","title":5,"shared_by":42},{"meeting_id":"m3","shared_by":null},7],
      "members":[{"name":"Ann","role":"owner"},{"name":3},"x"]})"));
  EXPECT_TRUE(detail.isOwner);
  EXPECT_EQ(detail.joinCode, QStringLiteral("AB12"));
  const QList<TeamSharedMeeting> meetings{
      {"m1", QStringLiteral("Plan"), QStringLiteral("2024-05-01T10:00:00Z"), QStringLiteral("Ann")},
      {"m2", std::nullopt, std::nullopt, QStringLiteral("42")},
      {"m3", std::nullopt, std::nullopt, std::nullopt},
      {}};  // an element that is no map: an empty row, as the page always showed it
  EXPECT_EQ(detail.meetings, meetings);
  const QList<TeamMember> members{{QStringLiteral("Ann"), QStringLiteral("owner")}, {std::nullopt, {}}, {}};
  EXPECT_EQ(detail.members, members);
  EXPECT_TRUE(detail.members[0].isOwner());
}

TEST(TeamRecord, DefaultsForEveryMissingOrOddField) {
  for (const char* shape : {R"({})", R"({"id":1,"name":null,"member_count":"3","is_owner":"true","join_code":12,
                                   "meetings":{},"members":"all"})"}) {
    const Team team = Team::fromJson(obj(shape));
    EXPECT_EQ(team, Team{}) << shape;
  }
}
