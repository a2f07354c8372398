/*
 * Checks which parts of a meeting's minutes reach the brief, and how reminders answer without a
 * working notification service. The first test passes JSON through parse to lastTimeBrief,
 * malformed entries included. The second puts a bare NotificationService into Notifier, takes it
 * out again, then checks the time and id helpers.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include "features/recording/last_time_brief.h"
#include "platform/notifications.h"
#include "tests/api/run_task.h"

namespace {
// The minutes of a meeting as the service sends them.
qv::Minutes parse(const char* text) { return qv::Minutes::fromJson(QJsonDocument::fromJson(text).object()); }
}  // namespace

TEST(LastTimeBrief, DrawsDecisionsAndOpenItems) {
  // With nothing to show, the result is no brief at all, not an empty one.
  EXPECT_FALSE(lastTimeBrief(std::nullopt));
  EXPECT_FALSE(lastTimeBrief(parse(R"({"summary":"x"})")));
  EXPECT_FALSE(lastTimeBrief(parse(R"({"decisions":["  "],"action_items":[{"task":"a","done":true},{"task":" "}]})")));

  const auto brief = lastTimeBrief(parse(R"({"decisions":[" Ship it ", 3, {"a":1}, "   ", "Hire"],
                "action_items":[
                  {"task":"Write plan","owner":"SPEAKER_1"},
                  {"task":"Call Ann","owner":"Bob","done":false},
                  {"task":"Book room","owner":"Unassigned"},
                  {"task":"Fix bug","owner":"SPEAKER_2"},
                  {"task":"Old","done":true},
                  {"task":7,"owner":""},
                  "not a map"]})"),
                                   QMap<QString, QString>{{"SPEAKER_1", "Dana"}, {"SPEAKER_2", "Unassigned"}});
  ASSERT_TRUE(brief);
  // Blank and non-text decisions are dropped; kept ones are not trimmed.
  EXPECT_EQ(brief->decisions, (QStringList{" Ship it ", "Hire"}));
  // Unlike the decision 3, the numeric task 7 is kept as text. Owners go through the name map
  // before the "Unassigned" check: SPEAKER_2 maps to it, so "Fix bug" shows no owner.
  EXPECT_EQ(brief->openTasks, (QStringList{"Write plan — Dana", "Call Ann — Bob", "Book room", "Fix bug", "7"}));
}

TEST(Notifier, IsInertWhereNoNotificationServiceStarts) {
  using apitest::run;
  NotificationService none;
  Notifier::setServiceForTest(&none);
  EXPECT_TRUE(run(Notifier::ensurePermission()).error) << "the service cannot start";
  EXPECT_TRUE(run(Notifier::ensurePermission()).error) << "and nothing is cached";
  // The two queries answer with a plain value, not an error.
  EXPECT_FALSE(*run(Notifier::alreadyGranted()).value);
  EXPECT_FALSE(run(Notifier::launchPayload()).value->has_value());
  EXPECT_TRUE(run(Notifier::remind("k", QDateTime::currentDateTime())).error);
  EXPECT_TRUE(run(Notifier::cancel("k")).error);
  // The service is a local, so Notifier must let go of it before the test ends.
  Notifier::setServiceForTest(nullptr);

  const QDateTime nine(QDate(2026, 12, 14), QTime(21, 0));
  // The next time is strictly later: at 21:00:00 it is tomorrow's, at 20:59:59 today's.
  EXPECT_EQ(Notifier::nextDaily(nine, 21, 0), nine.addDays(1));
  EXPECT_EQ(Notifier::nextDaily(nine.addSecs(-1), 21, 0), nine);
  EXPECT_EQ(Notifier::idOf("self_daily"), Notifier::idOf(QString("self_") + "daily"));
  EXPECT_NE(Notifier::idOf("nudge_a"), Notifier::idOf("nudge_b"));
}
