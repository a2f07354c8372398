/*
 * Checks the logic beneath the settings screens: turning typed names into file stems, scheduling
 * and cancelling notifications, choosing which calendar events get reminders, and planning nudges.
 * The planning functions take the present moment as an argument, so these tests pass fixed Berlin
 * times and compare exact results. Tests that schedule something hold a NotificationsScope and
 * read what arrived from its service. The last test replaces the clock and the delay that Nudges
 * keeps as statics, and sets both again at its end.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTimeZone>

#include <chrono>

#include "features/settings/calendar_reminders.h"
#include "features/settings/nudges.h"
#include "features/settings/saved_recordings.h"
#include "l10n/l10n.h"
#include "store/pref_keys.h"
#include "tests/api/run_task.h"
#include "tests/settings/recording_notifications.h"

using apitest::run;
using settingstest::NotificationsScope;

namespace {

// A named zone rather than a fixed offset, because the tests rely on its clock change in autumn
// and on its day starting before the UTC day.
const QTimeZone kBerlin("Europe/Berlin");

QDateTime berlin(int y, int mo, int d, int h, int mi, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s), kBerlin);
}

// Builds one calendar event as JSON. Flags are written only when true and endMs only when a length
// is given, so the defaults also cover events that lack those keys. Passing std::nullopt gives an
// event without an end.
QJsonObject event(const QString& title, const QDateTime& start, std::optional<qint64> lengthMs = 3600000,
                  bool allDay = false, bool declined = false) {
  QJsonObject e{{"title", title}, {"startMs", double(start.toMSecsSinceEpoch())}};
  if (lengthMs) e.insert("endMs", double(start.toMSecsSinceEpoch() + *lengthMs));
  if (allDay) e.insert("allDay", true);
  if (declined) e.insert("declined", true);
  return e;
}

QStringList titles(const QList<QJsonObject>& events) {
  QStringList out;
  for (const auto& e : events) out << e.value("title").toString();
  return out;
}

std::unique_ptr<AppLocalizations> english() { return lookupAppLocalizations(AppLocale(u"en")); }

}  // namespace

// A recording saved in a folder is named as typed: a name every file system takes, or none.
TEST(SavedRecordings, TypedNamesBecomeNamesEveryFileSystemTakes) {
  // Forbidden characters are replaced one for one, so two in a row give two underscores, while a
  // run of white space shrinks to one space. Dots and spaces go from both ends. A reserved device
  // name gets a leading underscore even with an extension, but must match in full: "Console"
  // stays.
  const struct {
    QString typed;
    QString stem;
  } cases[] = {
      {"Board: Q3/Q4 plan?", "Board_ Q3_Q4 plan_"},
      {"a<b>c\\d|e*\"f\"", "a_b_c_d_e__f_"},
      {"  Weekly\n\tsync  ", "Weekly sync"},
      {"..hidden. ", "hidden"},
      {"x\x01y\x7f", "x_y_"},
      {"con", "_con"},
      {"LPT1.notes", "_LPT1.notes"},
      {"Console", "Console"},
      {"Réunion d’équipe 会议", "Réunion d’équipe 会议"},
      {"", ""},
      {" . ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(safeFileStem(c.typed), c.stem) << c.typed.toStdString();

  // A long name is cut between characters, never inside one the reader sees.
  const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
  // The family is one visible character of 18 UTF-8 bytes: three emoji of 4 bytes and two joiners
  // of 3. The limit counts bytes, so a cut by bytes or code points could fall inside it.
  QString longName;
  while (longName.toUtf8().size() < 2 * kMaxStemBytes) longName += family + QStringLiteral("é");
  const QString cut = safeFileStem(longName);
  EXPECT_LE(cut.toUtf8().size(), kMaxStemBytes);
  // The lower bound keeps the cut from dropping more than it must: one character that does not fit
  // may cost some bytes, not a whole stretch of the name.
  EXPECT_GT(cut.toUtf8().size(), kMaxStemBytes - family.toUtf8().size() - 3);
  EXPECT_TRUE(longName.startsWith(cut));
  // The prefix check above would also accept a cut after the first emoji of a family; this one
  // does not.
  EXPECT_TRUE(cut.endsWith(family) || cut.endsWith(QStringLiteral("é"))) << "whole characters only";
}

TEST(Notifier, KeysMapToFixedIdsAndTheServiceIsUsedAsStated) {
  // The ids are part of what a later run relies on: fixed values, not this build's hash.
  EXPECT_EQ(Notifier::idOf("nudge_a"), -2008678851);
  EXPECT_EQ(Notifier::idOf("self_daily"), -897357978);

  NotificationsScope scope;
  EXPECT_TRUE(*run(Notifier::ensurePermission()).value);
  EXPECT_TRUE(*run(Notifier::meetingRemind("mtg", berlin(2026, 12, 14, 9, 0))).value);
  // Stops the test here if nothing was scheduled, since the next lines dereference the result.
  ASSERT_TRUE(scope.service.find("mtg"));
  EXPECT_EQ(scope.service.find("mtg")->channel, NotificationChannel::MeetingReminders);
  EXPECT_TRUE(scope.service.find("mtg")->inexact);

  // The same failure has two outcomes: meetingRemind turns it into the value false, while remind
  // returns it as an error its caller has to handle.
  scope.service.failSchedules = true;
  EXPECT_FALSE(*run(Notifier::meetingRemind("mtg2", berlin(2026, 12, 14, 9, 0))).value)
      << "a meeting reminder that cannot be scheduled answers false";
  EXPECT_TRUE(run(Notifier::remind("task", berlin(2026, 12, 14, 9, 0))).error) << "a task reminder passes it on";

  EXPECT_TRUE(run(Notifier::cancel("mtg")).ok());
  // The whole list is compared, so this also shows that the two failed schedules cancelled
  // nothing.
  EXPECT_EQ(scope.service.cancelled, QList<int>{Notifier::idOf("mtg")});
}

TEST(CalendarReminders, PicksEventsWhoseReminderIsMoreThanAMinuteAway) {
  // With a lead of 10 minutes, an event 11 minutes away is due its reminder in exactly one minute,
  // which is too soon; at 12 minutes two remain and it is picked. The length limit is inclusive: 8
  // hours pass, one minute more does not. An event without an end passes the length check.
  const QDateTime now = berlin(2026, 12, 14, 9, 0);
  struct Case {
    const char* what;
    QJsonObject event;
    bool picked;
  } cases[] = {
      {"11 minutes away with lead 10", event("a", now.addSecs(11 * 60)), false},
      {"12 minutes away with lead 10", event("b", now.addSecs(12 * 60)), true},
      {"all day", event("c", now.addSecs(3600), 3600000, true), false},
      {"declined", event("d", now.addSecs(3600), 3600000, false, true), false},
      {"8 hours and 1 minute", event("e", now.addSecs(3600), 8 * 3600000 + 60000), false},
      {"exactly 8 hours", event("f", now.addSecs(3600), 8 * 3600000), true},
      {"no end", event("g", now.addSecs(3600), std::nullopt), true},
      {"no start", QJsonObject{{"title", "h"}}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CalendarReminders::pick({c.event}, now, 10).size(), c.picked ? 1 : 0) << c.what;
}

TEST(CalendarReminders, SortsDropsRepeatsAndKeepsTwenty) {
  const QDateTime now = berlin(2026, 12, 14, 9, 0);
  const QJsonObject late = event("late", now.addDays(2));
  const QJsonObject early = event("early", now.addSecs(3600));
  EXPECT_EQ(titles(CalendarReminders::pick({late, early, early}, now, 10)), (QStringList{"early", "late"}));

  QList<QJsonObject> many;
  // Added latest first on purpose: the list must be sorted before it is cut to twenty. Cutting
  // first would keep events 25 to 6 instead of 1 to 20.
  for (int i = 25; i >= 1; --i) many << event(QString::number(i), now.addSecs(i * 3600));
  const auto picked = CalendarReminders::pick(many, now, 10);
  ASSERT_EQ(picked.size(), 20);
  EXPECT_EQ(picked.first().value("title").toString(), "1");
  EXPECT_EQ(picked.last().value("title").toString(), "20");
}

TEST(CalendarReminders, CountsMorningBriefDaysInTheLocalZone) {
  const QDateTime now = berlin(2026, 12, 14, 9, 0);
  // 23:30 UTC on the 14th is already the 15th in Berlin.
  const QDateTime lateUtc(QDate(2026, 12, 14), QTime(23, 30), QTimeZone::utc());
  // Starts at 9:10, so with a 10 minute lead its reminder would be due right now.
  const QJsonObject twice = event("standup", now.addSecs(600));  // too close to remind of, still counted
  // The two standups make up the 14th and "x" is alone on the 15th. The all-day event and the 9
  // hour one count for neither day.
  const auto days = CalendarReminders::briefDays(
      {twice, twice, event("x", lateUtc.toTimeZone(kBerlin)), event("all day", now, 3600000, true),
       event("long", now.addSecs(3600), 9 * 3600000)},
      now);
  ASSERT_EQ(days.size(), 2);
  EXPECT_EQ(days[0].first, berlin(2026, 12, 14, 0, 0));
  EXPECT_EQ(days[0].second, 2) << "repeats count twice in the brief";
  EXPECT_EQ(days[1].first, berlin(2026, 12, 15, 0, 0));
  EXPECT_EQ(days[1].second, 1);
  // The key is built from the day's local midnight in milliseconds, so it depends on the day and
  // not on the events in it.
  EXPECT_EQ(CalendarReminders::briefKey(days[1].first),
            "brief_" + QString::number(berlin(2026, 12, 15, 0, 0).toMSecsSinceEpoch()));
}

TEST(CalendarReminders, PreparesTheBodyFromTheBrief) {
  const auto t = english();
  // Expected texts come from the same localizations object, so rewording a message does not break
  // the test. Without a brief, or with nothing open, the body is the plain invitation to record.
  EXPECT_EQ(CalendarReminders::reminderBody(std::nullopt, *t), t->tapToRecordInvite());
  EXPECT_EQ(CalendarReminders::reminderBody(qv::PrepBrief::fromJson(QJsonObject{{"open", 0}}), *t),
            t->tapToRecordInvite());
  EXPECT_EQ(CalendarReminders::reminderBody(qv::PrepBrief::fromJson(QJsonObject{{"open", 3}}), *t),
            t->lastTimeOpenItems(3, QString()));
  // The owner phrase is itself a localized text, passed whole as the second argument.
  EXPECT_EQ(CalendarReminders::reminderBody(
                qv::PrepBrief::fromJson(QJsonObject{{"open", 3}, {"top_owner", "Ann"}, {"top_owner_count", 2}}), *t),
            t->lastTimeOpenItems(3, t->withOwnerCount(2, "Ann")));
  EXPECT_EQ(CalendarReminders::reminderBody(
                qv::PrepBrief::fromJson(QJsonObject{{"open", 2}, {"top_owner", ""}, {"top_owner_count", 2}}), *t),
            t->lastTimeOpenItems(2, QString()));
}

TEST(Nudges, PlansStartNudgesFromTodayOrTomorrowAt2pm) {
  const auto t = english();
  // One minute before noon the first nudge still falls on the same day at 14:00; the others follow
  // 3 and 7 days after it.
  const auto before = Nudges::plan(0, berlin(2026, 12, 3, 11, 59), *t);
  ASSERT_EQ(before.size(), 3);
  EXPECT_EQ(before[0].key, "nudge_a");
  EXPECT_EQ(before[0].at, berlin(2026, 12, 3, 14, 0));
  EXPECT_EQ(before[1].at, berlin(2026, 12, 6, 14, 0));
  EXPECT_EQ(before[2].at, berlin(2026, 12, 10, 14, 0));
  // On the 3rd the pairs at indexes 3, 0 and 1.
  EXPECT_EQ(before[0].text.title, t->nudgeStartTitle4());
  EXPECT_EQ(before[1].text.title, t->nudgeStartTitle1());
  EXPECT_EQ(before[2].text.body, t->nudgeStartBody2());

  // Noon itself already counts as too late for today, so the first nudge moves to the 4th.
  EXPECT_EQ(Nudges::plan(0, berlin(2026, 12, 3, 12, 0), *t)[0].at, berlin(2026, 12, 4, 14, 0));

  // Durations, not calendar days: across the end of summer time the hour shifts.
  const auto autumn = Nudges::plan(0, berlin(2026, 10, 24, 9, 0), *t);
  // The first nudge is at 14:00 summer time on 24 October. Seven times 24 hours later the clocks
  // have gone back an hour, so it is 13:00 on the 31st.
  EXPECT_EQ(autumn[2].at.toTimeZone(kBerlin).time(), QTime(13, 0));
}

TEST(Nudges, PlansOneComebackThreeDaysLater) {
  const auto t = english();
  const auto seventh = Nudges::plan(1, berlin(2026, 12, 7, 20, 0), *t);
  ASSERT_EQ(seventh.size(), 1);
  // Three days are counted from the date, at 14:00. Planning at 20:00 does not push it to the
  // 11th.
  EXPECT_EQ(seventh[0].at, berlin(2026, 12, 10, 14, 0));
  EXPECT_EQ(seventh[0].text.title, t->nudgeComebackTitle2());
  EXPECT_EQ(Nudges::plan(2, berlin(2026, 12, 8, 8, 0), *t)[0].text.title, t->nudgeComebackTitle1());
}

TEST(Nudges, SyncAsksOnceAndReplacesThePlan) {
  // Starts from an empty preference store, so the asked flag read below can only come from this
  // test.
  Prefs::useTemporaryFile();
  Nudges::permissionDelay = std::chrono::milliseconds(5);
  // Nine in the morning is before noon, so the start plan begins today and its third nudge falls
  // on the 10th.
  Nudges::clock = [] { return berlin(2026, 12, 3, 9, 0); };

  // This platform: nothing is granted and the service cannot start; nothing is remembered.
  run(Nudges::sync(Notifications::system(), 0));
  // The flag must stay unset after a failed start, or the later sync would take the question as
  // already asked.
  EXPECT_FALSE(prefs::nudgePermAsked.get());

  {
    NotificationsScope scope;
    scope.service.granted = false;  // not granted yet; no permission request on this platform
    run(Nudges::sync(Notifications::system(), 0));
    EXPECT_TRUE(prefs::nudgePermAsked.get()) << "asked once the request returned";
    // The plan is scheduled even though permission is not granted.
    EXPECT_EQ(scope.service.standing.size(), 3);
    ASSERT_TRUE(scope.service.find("nudge_c"));
    EXPECT_EQ(scope.service.find("nudge_c")->at, berlin(2026, 12, 10, 14, 0));

    scope.service.granted = true;
    run(Nudges::sync(Notifications::system(), 4));
    // Both plans use the key nudge_a, so that entry is overwritten; nudge_b and nudge_c have to be
    // removed for one to remain.
    EXPECT_EQ(scope.service.standing.size(), 1) << "the comeback plan replaces the start plan";
    EXPECT_TRUE(scope.service.find("nudge_a"));
  }
  // Clock and delay are static and would otherwise carry over into later tests of the same
  // process.
  Nudges::clock = [] { return QDateTime::currentDateTime(); };
  Nudges::permissionDelay = std::chrono::milliseconds(4000);
}
