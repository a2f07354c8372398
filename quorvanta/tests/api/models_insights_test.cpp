// The usage figures: counts as shown, the weeks and the journal's days, and the defaults of
// missing or odd values.

#include "api/models/usage_stats.h"

#include <gtest/gtest.h>
#include <QJsonDocument>

namespace {

// Checks how UsageStats::fromJson turns a usage answer into counts held as text and streaks held
// as whole numbers. The helper turns text that does not parse into an empty map, so a typo in a
// literal looks like missing fields.
QJsonObject object(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).object(); }

}  // namespace

TEST(UsageStatsRecord, FieldsAndDefaults) {
  const qv::UsageStats full = qv::UsageStats::fromJson(object(R"({"meetings":12,"total_minutes":95.5,"days_active":3.0,
      "minutes_this_month":0,"avg_minutes":7.25,"first_meeting":"2025-03-07T10:00:00Z","streak_weeks":2.7,
      "self_days":["2025-03-07",5,null,"2025-03-09"],"self_streak_weeks":1})"));
  EXPECT_EQ(full.meetings, "12");
  EXPECT_EQ(full.totalMinutes, "95.5");
  EXPECT_EQ(full.daysActive, "3");
  EXPECT_EQ(full.minutesThisMonth, "0");
  EXPECT_EQ(full.avgMinutes, "7.25");
  EXPECT_EQ(full.firstMeeting, "2025-03-07T10:00:00Z");
  // The fraction is cut off, not rounded: 2.7 gives 2.
  EXPECT_EQ(full.streakWeeks, 2);
  // The number 5 and the null are dropped, and the two texts keep their order.
  EXPECT_EQ(full.selfDays, (QStringList{"2025-03-07", "2025-03-09"}));
  EXPECT_EQ(full.selfStreakWeeks, 1);

  // An empty map and a map of wrong kinds share these expectations.
  for (const char* odd : {"{}", R"({"meetings":"12","first_meeting":7,"streak_weeks":"2","self_days":"2025-03-07",
                                   "self_streak_weeks":null})"}) {
    const qv::UsageStats s = qv::UsageStats::fromJson(object(odd));
    EXPECT_TRUE(s.meetings.isEmpty()) << odd;
    EXPECT_FALSE(s.firstMeeting) << odd;
    EXPECT_EQ(s.streakWeeks, 0) << odd;
    EXPECT_TRUE(s.selfDays.isEmpty()) << odd;
    EXPECT_EQ(s.selfStreakWeeks, 0) << odd;
  }
}
