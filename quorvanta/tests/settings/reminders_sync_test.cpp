/*
 * Runs the calendar reminders against a fake calendar, a fixed clock and a notification service
 * that records instead of showing. A sync asks the calendar over the method channel, schedules
 * through the notification service and leaves its keys and last status in the preferences, and the
 * tests check each of these ends. The first tests call the sync directly; the later ones go
 * through the switch on the settings page and wait for the work it starts. Preferences, clock and
 * messenger are shared by the whole process, so they have to be put back between tests.
 */
#include <gtest/gtest.h>

#include <QAccessible>

#include <QTimeZone>

#include "engine/method_channel.h"
#include "engine/task_runner.h"
#include "features/app_context.h"
#include "features/settings/calendar_reminders.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_tiles.h"
#include "l10n/bidi_text.h"
#include "platform/channels.h"
#include "platform/notifications.h"
#include "store/pref_keys.h"
#include "tests/settings/recording_notifications.h"
#include "tests/settings/settings_fixture.h"
#include "tests/settings/settings_screen_test_peer.h"

using settingstest::NotificationsScope;
using settingstest::SettingsFixture;

namespace {

// Clock and meetings share one named zone, so the start of the day used in the brief's key does
// not depend on the machine's own zone.
const QTimeZone kBerlin("Europe/Berlin");

// The calendar as the application sees it over its channel.
class FakeCalendar {
 public:
  // The handler captures this object and reads its public fields on each call, so a test can
  // change permission or events between two syncs. The object must therefore stay where it was
  // built.
  explicit FakeCalendar(engine::BinaryMessenger* messenger) : _channel(messenger, "quorvanta/calendar") {
    _channel.SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
      if (call.method == "hasPermission" || call.method == "requestPermission") {
        result->Success(engine::EncodableValue(permission));
      } else if (call.method == "events") {
        // The window asked for is kept for the tests to check but not applied: all events are
        // returned, wherever they fall.
        windowFrom = call.arguments.Find("fromMs")->LongValue();
        windowTo = call.arguments.Find("toMs")->LongValue();
        engine::EncodableList list;
        for (const auto& [title, start] : events) {
          engine::EncodableMap e;
          e[engine::EncodableValue("title")] = engine::EncodableValue(title.toStdString());
          e[engine::EncodableValue("startMs")] = engine::EncodableValue(int64_t(start.toMSecsSinceEpoch()));
          // Every event lasts half an hour, 1800000 ms.
          e[engine::EncodableValue("endMs")] = engine::EncodableValue(int64_t(start.toMSecsSinceEpoch() + 1800000));
          list.push_back(engine::EncodableValue(std::move(e)));
        }
        result->Success(engine::EncodableValue(std::move(list)));
      } else {
        result->NotImplemented();
      }
    });
  }
  bool permission = true;
  QList<QPair<QString, QDateTime>> events;
  qint64 windowFrom = 0, windowTo = 0;

 private:
  engine::MethodChannel _channel;
};

class RemindersTest : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    setAppMessenger(messenger.get());
    // The lambda reads the fixture's clock through this, so it must be replaced before the fixture
    // goes away; TearDown does that.
    CalendarReminders::clock = [this] { return now; };
  }
  void TearDown() override {
    CalendarReminders::clock = [] { return QDateTime::currentDateTime(); };
    setAppMessenger(nullptr);
    SettingsFixture::TearDown();
  }
  QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(7, 0), kBerlin);
  // Declaration order matters from here on: the messenger is built from the runner and the
  // calendar from the messenger, and they are destroyed in reverse.
  std::unique_ptr<engine::TaskRunner> runner = engine::CreateEventLoopTaskRunner();
  std::unique_ptr<engine::BinaryMessenger> messenger = engine::CreateMessenger(runner.get());
  FakeCalendar calendar{messenger.get()};
};

TEST_F(RemindersTest, ASyncSchedulesRemindersAndBriefsAndRemembersThem) {
  NotificationsScope notifications;
  const QDateTime standup(QDate(2026, 12, 14), QTime(9, 30), kBerlin);
  // At 07:00 the three cases are a title with spaces around it at 09:30, an empty title a day
  // later, and a meeting at 07:05, whose reminder ten minutes ahead would have been due at 06:55.
  calendar.events = {{" Standup ", standup}, {"", standup.addDays(1)}, {"Soon", now.addSecs(5 * 60)}};
  prefs::meetingReminders.set(true);
  apitest::run(CalendarReminders::sync(api(), Notifications::system()));

  EXPECT_EQ(calendar.windowFrom, now.toMSecsSinceEpoch());
  // Seven days of 86400000 ms each.
  EXPECT_EQ(calendar.windowTo - calendar.windowFrom, 604800000);
  const auto prep = logged("POST", "/api/prep");
  // One request carries the titles, trimmed; the empty one and the meeting too close to remind of
  // are left out.
  ASSERT_EQ(prep.size(), 1u);
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(prep[0].body)).object().value("titles"),
            QJsonArray{"Standup"});

  const auto t = systemL10n();
  // The key is built from the trimmed title, although the calendar gave it with spaces.
  const QString key = CalendarReminders::meetingKey("Standup", standup.toMSecsSinceEpoch());
  const auto* reminder = notifications.service.find(key);
  ASSERT_TRUE(reminder);
  // 600 seconds before 09:30 is 09:20, the lead of ten minutes that applies with none chosen here.
  EXPECT_EQ(reminder->at, standup.addSecs(-600));
  EXPECT_EQ(reminder->text.title, t->meetingStartsIn(isolate("Standup"), 10));
  const auto* untitled =
      notifications.service.find(CalendarReminders::meetingKey("", standup.addDays(1).toMSecsSinceEpoch()));
  ASSERT_TRUE(untitled);
  EXPECT_EQ(untitled->text.title, t->meetingStartsIn(t->yourMeetingFallback(), 10));
  // Morning briefs for both days ("Soon" is too close to remind of, but counts today).
  const auto* brief =
      notifications.service.find(CalendarReminders::briefKey(QDateTime(now.date(), QTime(0, 0), kBerlin)));
  ASSERT_TRUE(brief);
  EXPECT_EQ(brief->text.title, t->nMeetingsToday(2));
  // Two meeting reminders and two morning briefs.
  EXPECT_EQ(prefs::meetingReminderKeys.get().size(), 4);

  const auto status = CalendarReminders::status();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->value("state").toString(), "scheduled");
  // The status counts the two meeting reminders without the briefs, and keeps the first title as
  // the calendar gave it, spaces included.
  EXPECT_EQ(status->value("count").toInt(), 2);
  EXPECT_EQ(status->value("title").toString(), " Standup ");

  // Off: every key cancelled, the status forgotten.
  apitest::run(CalendarReminders::setEnabled(api(), Notifications::system(), false));
  EXPECT_TRUE(notifications.service.standing.isEmpty());
  EXPECT_FALSE(prefs::meetingReminderKeys.present());
  EXPECT_FALSE(CalendarReminders::status());
}

TEST_F(RemindersTest, TheStatusSaysWhatIsMissing) {
  prefs::meetingReminders.set(true);
  calendar.permission = false;
  apitest::run(CalendarReminders::sync(api(), Notifications::system()));
  // Missing calendar access is reported first, even though notifications would not be available
  // here either.
  EXPECT_EQ(CalendarReminders::status()->value("state").toString(), "no_calendar");

  calendar.permission = true;
  apitest::run(CalendarReminders::sync(api(), Notifications::system()));  // the notification service of this platform
  EXPECT_EQ(CalendarReminders::status()->value("state").toString(), "no_notif");

  // Created only now, because the sync above needs the platform's own service in place; from here
  // on permission is granted.
  NotificationsScope notifications;
  calendar.events = {{"Too soon", now.addSecs(60)}};
  apitest::run(CalendarReminders::sync(api(), Notifications::system()));
  // The meeting is at 07:01, so it is found, but its reminder time has already passed.
  EXPECT_EQ(CalendarReminders::status(), (QJsonObject{{"state", "none_pickable"}, {"found", 1}}));
  calendar.events.clear();
  apitest::run(CalendarReminders::sync(api(), Notifications::system()));
  EXPECT_EQ(CalendarReminders::status(), (QJsonObject{{"state", "no_events"}, {"found", 0}}));
}

// The page asks the notifications its window's context hands it: refused there, the calendar's
// reminders still go on and the page says what is missing.
TEST_F(RemindersTest, NotificationsRefusedByTheContextsServiceAreToldWhileTheSwitchGoesOn) {
  NotificationsScope notifications;
  struct Refusing : Notifications {
    int asked = 0;
    QCoro::Task<bool> ensurePermission() override {
      ++asked;
      co_return false;
    }
  } refusing;
  AppContext context = AppContext::shipped();
  context.notifications = &refusing;
  // Installed before the page is opened, so that the page finds the refusing service in its
  // window's context.
  AppContext::install(window, std::move(context));
  auto* page = open(new SettingsScreen);
  SettingsScreenTestPeer::row(page, SettingsScreenTestPeer::Row::MeetingReminders)->switchButton()->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return SettingsScreenTestPeer::reminderStatus(page).has_value(); }));
  EXPECT_TRUE(SettingsScreenTestPeer::meetingReminders(page));
  EXPECT_EQ(refusing.asked, 1);
  EXPECT_EQ(messageText(), l10n(page)->settingsNeedsCalendarAccess());
  // Off again, its reminders and its last run gone, as the next test expects the preferences.
  SettingsScreenTestPeer::row(page, SettingsScreenTestPeer::Row::MeetingReminders)->switchButton()->click();
  // Switching off finishes after the click returns, so the test waits for the stored status to go.
  ASSERT_TRUE(qvtest::waitUntil([] { return !prefs::meetingReminderStatus.present(); }));
}

TEST_F(RemindersTest, TheSwitchAndTheLeadSheetOnTheSettingsPage) {
  NotificationsScope notifications;
  calendar.events = {{"Standup", now.addSecs(3600)}};
  auto* page = open(new SettingsScreen);
  using Row = SettingsScreenTestPeer::Row;
  SettingsScreenTestPeer::row(page, Row::MeetingReminders)->switchButton()->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return SettingsScreenTestPeer::reminderStatus(page).has_value(); }));
  EXPECT_TRUE(SettingsScreenTestPeer::meetingReminders(page));
  EXPECT_FALSE(SettingsScreenTestPeer::row(page, Row::ReminderTime)->isHidden());
  EXPECT_TRUE(SettingsScreenTestPeer::row(page, Row::MeetingReminders)->subtitle().contains("Standup"));

  // The lead sheet offers 2, 5, 10 and 15 whatever is stored.
  spawn(SettingsScreenTestPeer::pickReminderLead(page));
  ui::Overlay* sheet = overlay();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->findChildren<SettingsTile*>().size(), 4);
  // Read as the row's name over four radio buttons, the stored lead checked and focused.
  QAccessibleInterface* layer = QAccessible::queryAccessibleInterface(sheet);
  EXPECT_EQ(layer->role(), QAccessible::Dialog);
  EXPECT_EQ(layer->text(QAccessible::Name), l10n(page)->reminderTimeTitle());
  QStringList names, checked;
  for (SettingsTile* option : sheet->findChildren<SettingsTile*>()) {
    QAccessibleInterface* choice = QAccessible::queryAccessibleInterface(option);
    EXPECT_EQ(choice->role(), QAccessible::RadioButton);
    EXPECT_TRUE(choice->state().checkable);
    names << choice->text(QAccessible::Name);
    if (choice->state().checked) checked << choice->text(QAccessible::Name);
    if (option->hasFocus()) { EXPECT_TRUE(choice->state().checked) << "the focus starts on the stored lead"; }
  }
  const auto t = l10n(page);
  EXPECT_EQ(names, (QStringList{t->minutesBeforeChoice(2), t->minutesBeforeChoice(5), t->minutesBeforeChoice(10),
                                t->minutesBeforeChoice(15)}));
  EXPECT_EQ(checked, QStringList{t->minutesBeforeChoice(CalendarReminders::leadMinutes())});
  // Index 3 in the list 2, 5, 10, 15 picks fifteen minutes.
  answer(3);
  ASSERT_TRUE(qvtest::waitUntil([&] { return prefs::meetingReminderLeadMin.get() == 15; }));
  EXPECT_TRUE(qvtest::waitUntil([&] {
    return SettingsScreenTestPeer::row(page, Row::ReminderTime)->subtitle() == l10n(page)->reminderTimeSubtitle(15);
  }));
  // The key holds title and start but not the lead, so the new reminder replaces the old one under
  // the same id: for the 08:00 meeting it moves to 07:45.
  const QString key = CalendarReminders::meetingKey("Standup", now.addSecs(3600).toMSecsSinceEpoch());
  EXPECT_TRUE(qvtest::waitUntil([&] {
    const auto* reminder = notifications.service.find(key);
    return reminder && reminder->at == now.addSecs(3600 - 15 * 60);
  })) << "rescheduled with the new lead";

  // Without calendar access the switch stays off and says why.
  SettingsScreenTestPeer::row(page, Row::MeetingReminders)->switchButton()->click();  // off
  // The switch must be off before access is withdrawn, or the next click would not be an attempt
  // to switch on.
  ASSERT_TRUE(qvtest::waitUntil([&] { return !SettingsScreenTestPeer::meetingReminders(page); }));
  calendar.permission = false;
  SettingsScreenTestPeer::row(page, Row::MeetingReminders)->switchButton()->click();
  EXPECT_EQ(messageText(), l10n(page)->settingsNeedsCalendarAccess());
  EXPECT_FALSE(SettingsScreenTestPeer::meetingReminders(page));
  // The click has already flipped the button, so it has to be set back along with the page's own
  // state.
  EXPECT_FALSE(SettingsScreenTestPeer::row(page, Row::MeetingReminders)->switchButton()->isChecked());
}

}  // namespace
