// Reminders reach the user: scheduled through Notifier, kept in the reminders file (written off the
// UI thread, only when it changes), shown by the desktop's notification service (here a small one
// of the tests' own on a private session bus) when they are due on an injected clock, missed ones
// once at the next start (several as one, the app's own prompts only near their time), cancelled
// ones never, the daily prompt every day; a click opens what the reminder names. A task's reminders
// follow the task; the program waits in the notification area while reminders are waiting after
// its window closed.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

#include "features/app_context.h"
#include "features/home/home_links.h"
#include "features/self/self_prompt_sheet.h"
#include "features/settings/nudges.h"
#include "features/tasks/reminder_sheet.h"
#include "features/tasks/task_reminders.h"
#include "features/tasks/tasks_model.h"
#include "features/tasks/tasks_screen.h"
#include "features/teams/team_detail_screen.h"
#include "l10n/l10n.h"
#include "notification_server.h"
#include "platform/notifications.h"
#include "platform/notifier_background.h"
#include "platform/notifier_dbus.h"
#include "platform/notifier_local.h"
#include "store/pref_keys.h"
#include "store/prefs.h"
#include "store/reminder_store.h"
#include "tests/support/api_fixture.h"
#include "tests/support/screen_variants.h"
#include "tests/tasks/tasks_screen_test_peer.h"
#include "tests/teams/team_detail_screen_test_peer.h"
#include "ui/kit.h"

// The notifications the shipped context hands out (to Notifier), named before this file's fixture
// takes the class's name.
static Notifications& shippedNotifications() { return Notifications::system(); }

namespace {

using apitest::run;
using qvtest::ReceivedNotification;

// A session bus of the test program's own, started once.
class PrivateBus {
 public:
  static QString address() {
    static PrivateBus bus;
    return bus._address;
  }
  ~PrivateBus() {
    _daemon.kill();
    _daemon.waitForFinished();
  }

 private:
  PrivateBus() {
    _daemon.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (!_daemon.waitForStarted(qvtest::scaled(10000))) return;
    while (!_daemon.canReadLine() && _daemon.waitForReadyRead(qvtest::scaled(10000))) {
    }
    _address = QString::fromUtf8(_daemon.readLine()).trimmed();
  }
  QProcess _daemon;
  QString _address;
};

QDBusConnection connect(const QString& role) {
  static int count = 0;
  return QDBusConnection::connectToBus(PrivateBus::address(), role + QString::number(++count));
}

class Notifications : public apitest::ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    ASSERT_FALSE(PrivateBus::address().isEmpty()) << "dbus-daemon did not start a private session bus";
    QString error;
    _serverBus = connect("server");
    ASSERT_TRUE(server.serve(_serverBus, &error)) << error.toStdString();
    ASSERT_TRUE(folder.isValid());
    Notifier::clock = [this] { return now; };
    Notifier::channelName = [](NotificationChannel) { return QStringLiteral("Task reminders"); };
    Notifier::missedTitle = [this](int count) { return english->nMissedReminders(count); };
  }
  void TearDown() override {
    quit();
    Notifier::clock = nullptr;
    Notifier::account = [] { return QString(); };
    Notifier::channelName = [](NotificationChannel) { return QString(); };
    Notifier::missedTitle = [](int count) { return QString::number(count); };
    // The app may have sent a call that is still on its way (a notification taken away as a test
    // ends): the service stops taking calls before its bus is let go.
    server.stop();
    QDBusConnection::disconnectFromBus(_serverBus.name());
    ApiFixture::TearDown();
  }

  // The app starts: its notification service on the private bus, the reminders file of the test.
  // Its writes are counted, with those made on the UI thread, and fail while `diskFails`.
  LocalNotifications& start(const QString& file = "reminders.json") {
    quit();
    _appBus = connect("app");
    ReminderStore store(folder.filePath(file));
    store.onWrite = [this] {
      ++writes;
      if (QThread::currentThread() == qApp->thread()) ++writesOnUiThread;
      if (diskFails) throw ReminderFileError("the disk refuses the write");
    };
    _app = std::make_unique<LocalNotifications>(std::make_unique<DbusNotificationPresenter>(_appBus), store,
                                                [this] { return now; });
    Notifier::setServiceForTest(_app.get());
    run(Notifier::startAtLaunch());
    return *_app;
  }
  // The app is closed.
  void quit() {
    if (!_app) return;
    Notifier::setServiceForTest(nullptr);
    _app.reset();
    QDBusConnection::disconnectFromBus(_appBus.name());
  }
  // Time passes to `to`.
  void advance(const QDateTime& to) {
    now = to;
    if (_app) _app->clockChanged();
  }
  bool waitFor(int count) {
    return qvtest::waitUntil([&] { return server.received.size() >= count; }) && server.received.size() == count;
  }
  // When the one waiting reminder is due.
  QDateTime pendingAt() {
    const QList<StoredReminder> pending = _app->pending();
    return pending.size() == 1 ? pending[0].at : QDateTime();
  }
  // The task list in `window`, on the test's clock, once it has loaded.
  TasksScreen* showTasks(QWidget& window) {
    AppContext::install(&window, AppContext::shipped());  // as on the app's window
    auto* screen = new TasksScreen;
    (new QVBoxLayout(&window))->addWidget(screen);
    TasksScreenTestPeer::clock(screen) = [this] { return now; };
    window.resize(460, 900);
    window.show();
    qvtest::waitUntil([&] { return TasksScreenTestPeer::tasks(screen).has_value(); });
    return screen;
  }
  // Schedules a reminder a second ahead and lets the second pass: success when it is what the
  // service shows next, as its `count`-th notification, so that nothing else came before it.
  ::testing::AssertionResult probeComesNext(int count) {
    if (!*run(Notifier::remind("probe", now.addSecs(1), {"Probe", "", ""})).value)
      return ::testing::AssertionFailure() << "the probe was not scheduled";
    advance(now.addSecs(1));
    if (!waitFor(count)) return ::testing::AssertionFailure() << server.received.size() << " shown";
    if (server.received[count - 1].summary != "Probe")
      return ::testing::AssertionFailure() << "shown instead: " << server.received[count - 1].summary.toStdString();
    return ::testing::AssertionSuccess();
  }
  QString pendingRoute(const QString& key) {
    for (const StoredReminder& r : _app->pending())
      if (r.key == key) return r.route;
    return QString();
  }
  QStringList pendingKeys() {
    QStringList keys;
    for (const StoredReminder& r : _app->pending()) keys << r.key;
    return keys;
  }

  // Makes `screen`'s "Remind me" reminder at the pickers' own start (today at the next full hour)
  // and answers the message it shows.
  QString remindThroughPickers(QWidget& window, TasksScreen* screen, const TaskRef& task) {
    return pickersAnswer(window, screen, TasksScreenTestPeer::remindMe(screen, task));
  }
  // Saves both pickers of a running "Remind me" on `page` and answers the message it shows.
  QString pickersAnswer(QWidget& window, QWidget* page, QCoro::Task<> remind) {
    // The pickers of an earlier reminder have gone.
    qvtest::waitUntil([&] {
      for (auto* d : window.findChildren<ui::Dialog*>())
        if (d->isVisible()) return false;
      return true;
    });
    apitest::Running<void> reminding(std::move(remind));
    QPointer<ui::Dialog> previous;
    for (int step = 0; step < 2; ++step) {
      QPointer<ui::Dialog> dialog;
      if (!qvtest::waitUntil([&] {
            for (auto* d : window.findChildren<ui::Dialog*>())
              if (d != previous && d->isVisible()) dialog = d;
            return !dialog.isNull();
          }))
        return "no picker";
      for (auto* button : dialog->findChildren<ui::Button*>())
        if (button->text() == "Save") button->click();
      previous = dialog;
    }
    if (!reminding.wait().ok() || !ui::MessageBar::current(page)) return "no answer";
    return ui::MessageBar::current(page)->text();
  }
  // Saves the day picker shown in `window` at its own start (today).
  void saveDayPicker(QWidget& window) {
    QPointer<ui::Dialog> picker;
    qvtest::waitUntil([&] {
      for (auto* d : window.findChildren<ui::Dialog*>())
        if (d->isVisible()) picker = d;
      return !picker.isNull();
    });
    if (picker)
      for (auto* button : picker->findChildren<ui::Button*>())
        if (button->text() == "Save") button->click();
  }

  qvtest::NotificationServer server;
  QTemporaryDir folder;
  std::atomic<int> writes = 0;
  std::atomic<int> writesOnUiThread = 0;
  std::atomic<bool> diskFails = false;
  QDateTime now{QDate(2026, 12, 15), QTime(10, 0)};
  std::unique_ptr<AppLocalizations> english = lookupAppLocalizations(AppLocale(u"en"));

 private:
  QDBusConnection _serverBus{QString()};
  QDBusConnection _appBus{QString()};
  std::unique_ptr<LocalNotifications> _app;
};

TEST_F(Notifications, ATaskReminderArrivesWhenDueWithItsTextsAndAClickOpensTheTaskList) {
  LocalNotifications& app = start();
  const QJsonObject task{{"meeting_id", "m1"}, {"idx", 0}, {"task", "Send the deck"},
                         {"meeting_title", "Weekly sync"}, {"owner", "Ann"}};
  ASSERT_TRUE(*run(Notifier::remind("m1-0", now.addSecs(60), taskReminderText(*english, task, "tasks"))).value);

  advance(now.addSecs(59));
  EXPECT_EQ(pendingKeys(), QStringList{"m1-0"}) << "not due yet";
  advance(now.addSecs(2));
  ASSERT_TRUE(waitFor(1));
  const ReceivedNotification shown = server.received[0];
  EXPECT_EQ(shown.appName, "Quorvanta");
  EXPECT_EQ(shown.summary, "Send the deck");
  EXPECT_EQ(shown.body, QString::fromUtf8("From \"Weekly sync\" · Ann"));
  EXPECT_EQ(shown.actions, (QStringList{"default", "Task reminders"}));
  EXPECT_TRUE(app.pending().isEmpty()) << "a reminder is shown once";

  // A click before the home screen handles clicks is the launch's payload, once.
  server.click(shown.id);
  ASSERT_TRUE(qvtest::waitUntil([&] { return run(Notifier::launchPayload()).value->value_or("") == "tasks"; }));
  EXPECT_FALSE(run(Notifier::launchPayload()).value->has_value());
  QStringList opened;
  Notifier::setTapHandler([&](const QString& route) { opened << route; });
  ASSERT_TRUE(*run(Notifier::remind("self-n1-0", now.addSecs(1), selfReminderText(*english, true, ""))).value);
  advance(now.addSecs(1));
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(server.received[1].summary, "To-do");
  EXPECT_EQ(server.received[1].body, "From your Self notes");
  server.click(server.received[1].id);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !opened.isEmpty(); }));
  EXPECT_EQ(opened, QStringList{"self"});
}

TEST_F(Notifications, RemindMeOnTheTaskListAMinuteAheadArrivesWithTheTasksTexts) {
  registerDevice();
  svc().forceResponse("GET", "/api/tasks", 200, R"({"tasks":[
    {"meeting_id":"m1","idx":2,"task":"Book the offsite venue","owner":"Unassigned","meeting_title":"Planning"}]})");
  now = QDateTime(QDate::currentDate(), QTime(10, 59));
  start();
  QWidget window;
  TasksScreen* screen = showTasks(window);
  ASSERT_TRUE(TasksScreenTestPeer::tasks(screen) && TasksScreenTestPeer::tasks(screen)->size() == 1);

  // Today, at the next full hour: the pickers' own start, a minute from now. With no notification
  // area to wait in after the window closes, the confirmation says when the reminder shows.
  const QString answer = remindThroughPickers(window, screen, TasksScreenTestPeer::tasks(screen)->first());
  EXPECT_TRUE(answer.startsWith("Reminder set for ")) << "not a stand-in: " << answer.toStdString();
  EXPECT_TRUE(answer.endsWith(". It shows while Quorvanta is open.")) << answer.toStdString();
  EXPECT_EQ(pendingAt(), QDateTime(now.date(), QTime(11, 0)));

  advance(now.addSecs(60));
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(server.received[0].summary, "Book the offsite venue");
  EXPECT_EQ(server.received[0].body, "From \"Planning\"") << "no owner part for an unassigned task";
  QStringList opened;
  Notifier::setTapHandler([&](const QString& route) { opened << route; });
  server.click(server.received[0].id);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !opened.isEmpty(); }));
  EXPECT_EQ(opened, QStringList{"tasks"});
}

// "Set due date" promises a reminder at 9 am that day: it is timed with the task's texts, and
// removing the date takes a waiting one away.
TEST_F(Notifications, ADueDateRemindsAtNineThatMorningUntilItIsRemoved) {
  registerDevice();
  svc().forceResponse("GET", "/api/tasks", 200, R"({"tasks":[
    {"meeting_id":"m1","idx":2,"task":"Book the offsite venue","owner":"Ann","meeting_title":"Planning"}]})");
  svc().forceResponse("PATCH", "/api/meetings/m1/tasks/2", 200, "{}");
  now = QDateTime(QDate::currentDate(), QTime(7, 30));
  start();
  QWidget window;
  TasksScreen* screen = showTasks(window);
  ASSERT_TRUE(TasksScreenTestPeer::tasks(screen) && TasksScreenTestPeer::tasks(screen)->size() == 1);
  const TaskRef task = TasksScreenTestPeer::tasks(screen)->first();

  // The picker's own start, today: the reminder is at 9 this morning.
  apitest::Running<void> setting(TasksScreenTestPeer::setDueDate(screen, task));
  saveDayPicker(window);
  ASSERT_TRUE(setting.wait().ok());
  EXPECT_EQ(task->dueDate, now.date().toString("yyyy-MM-dd"));
  EXPECT_EQ(pendingKeys(), QStringList{"due-m1-2"});
  EXPECT_EQ(pendingAt(), QDateTime(now.date(), QTime(9, 0)));
  EXPECT_FALSE(ui::MessageBar::current(screen)) << "nothing to report when it is set";
  // The user gave a date, not a time to be reminded at: the reminder does not keep the program
  // running once the window closes. Closed over its time, it comes at the next start.
  EXPECT_FALSE(Notifier::userRemindersWaiting());
  quit();
  advance(QDateTime(now.date(), QTime(11, 0)));
  start();
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(server.received[0].summary, "Book the offsite venue");
  EXPECT_EQ(server.received[0].body, QString::fromUtf8("From \"Planning\" · Ann"));

  // One waiting for a later day goes with the date.
  ASSERT_TRUE(*run(Notifier::remind(dueReminderKey(*task), now.addDays(2), {"Stand-in", "", "tasks"})).value);
  ASSERT_TRUE(run(TasksScreenTestPeer::clearDueDate(screen, task)).ok());
  EXPECT_FALSE(task->dueDate);
  EXPECT_TRUE(pendingKeys().isEmpty());
}

TEST_F(Notifications, AReminderMissedWhileTheAppWasClosedArrivesOnceAtTheNextStart) {
  start();
  ASSERT_TRUE(*run(Notifier::remind("m1-0", now.addSecs(60), {"Call Ann", "From \"Plan\"", "tasks"})).value);
  quit();

  advance(now.addSecs(2 * 3600));
  LocalNotifications& second = start();
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(server.received[0].summary, "Call Ann");
  EXPECT_TRUE(second.pending().isEmpty());
  quit();

  // The third start shows nothing again: the next thing the service hears is a new reminder.
  start();
  EXPECT_TRUE(probeComesNext(2));
}

TEST_F(Notifications, CancelForgetsAWaitingReminderAndTakesAShownOneAway) {
  start();
  ASSERT_TRUE(*run(Notifier::remind("first", now.addSecs(60), {"First", "", ""})).value);
  ASSERT_TRUE(*run(Notifier::remind("second", now.addSecs(60), {"Second", "", ""})).value);
  run(Notifier::cancel("first"));
  EXPECT_EQ(pendingKeys(), QStringList{"second"});

  // A later start reads the file without it too.
  quit();
  start();
  advance(now.addSecs(61));
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(server.received[0].summary, "Second") << "the cancelled one, scheduled first, never shows";

  run(Notifier::cancel("second"));
  ASSERT_TRUE(qvtest::waitUntil([&] { return !server.closed.isEmpty(); }));
  EXPECT_EQ(server.closed, QList<uint>{server.received[0].id});
}

TEST_F(Notifications, AReminderThatCannotBeKeptFailsAsSuchAndIsNotTimed) {
  ASSERT_TRUE(QDir(folder.path()).mkdir("taken"));  // the file's place is a folder
  LocalNotifications& app = start("taken");
  const auto outcome = run(Notifier::remind("m1-0", now.addSecs(60), {"Call Ann", "", "tasks"}));
  ASSERT_TRUE(outcome.error);
  EXPECT_THROW(std::rethrow_exception(outcome.error), ReminderFileError);
  EXPECT_TRUE(app.pending().isEmpty()) << "not timed either: it would be lost at the next start";
}

TEST_F(Notifications, TheDailyPromptRepeatsEveryDayAndOnceAfterMissedDays) {
  start();
  // The self space's prompt, switched on for 21:00.
  ASSERT_TRUE(run(applySelfPrompt(shippedNotifications(), true, QTime(21, 0))).ok());

  advance(QDateTime(QDate(2026, 12, 15), QTime(21, 0, 1)));
  ASSERT_TRUE(waitFor(1));
  advance(QDateTime(QDate(2026, 12, 16), QTime(20, 59)));
  EXPECT_EQ(pendingAt(), QDateTime(QDate(2026, 12, 16), QTime(21, 0)));
  advance(QDateTime(QDate(2026, 12, 16), QTime(21, 0, 30)));
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(server.received[1].summary, systemL10n()->talkToSelfPromptTitle());
  EXPECT_EQ(server.received[1].body, systemL10n()->talkToSelfPromptBody());

  // Closed over the evening's prompt: half an hour late it comes at the start, then the next evening's.
  quit();
  advance(QDateTime(QDate(2026, 12, 17), QTime(21, 30)));
  start();
  ASSERT_TRUE(waitFor(3));
  EXPECT_EQ(pendingAt(), QDateTime(QDate(2026, 12, 18), QTime(21, 0)));

  // Closed for three days: its moment has gone, so none at the start; the next evening's is timed.
  quit();
  advance(QDateTime(QDate(2026, 12, 21), QTime(22, 0)));
  start();
  EXPECT_EQ(pendingAt(), QDateTime(QDate(2026, 12, 22), QTime(21, 0)));
  EXPECT_TRUE(probeComesNext(4)) << "the stale prompt never shows";
}

// Back after three days: the reminders the user set come as one notification that lists them and
// opens what they share; the app's own prompts of those days (a nudge, a meeting that has begun)
// are not shown; what is still ahead waits.
TEST_F(Notifications, RemindersMissedForDaysComeAsOneSummaryWithoutTheStalePrompts) {
  start();
  ASSERT_TRUE(*run(Notifier::remind("nudge_a", now.addSecs(3600), {"Record a meeting", "", "record"}, ReminderKind::Prompt)).value);
  ASSERT_TRUE(*run(Notifier::meetingRemind("meet", now.addSecs(7200), {"Weekly starts soon", "", "record"})).value);
  ASSERT_TRUE(*run(Notifier::remind("m1-0", now.addSecs(600), {"Call Ann", "From \"Plan\"", "tasks"})).value);
  ASSERT_TRUE(*run(Notifier::remind("m1-1", now.addSecs(1200), {"Send the deck", "From \"Plan\"", "tasks"})).value);
  ASSERT_TRUE(*run(Notifier::remind("later", now.addSecs(5 * 86400), {"Later", "", "tasks"})).value);
  quit();

  advance(now.addSecs(3 * 86400));
  start();
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(server.received[0].summary, english->nMissedReminders(2));
  EXPECT_EQ(server.received[0].body, "Call Ann\nSend the deck");
  EXPECT_EQ(pendingKeys(), QStringList{"later"});
  QStringList opened;
  Notifier::setTapHandler([&](const QString& route) { opened << route; });
  server.click(server.received[0].id);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !opened.isEmpty(); }));
  EXPECT_EQ(opened, QStringList{"tasks"});

  EXPECT_TRUE(probeComesNext(2)) << "nothing but the summary came at the start";
}

TEST_F(Notifications, NudgesPlanThroughAServiceThatWasNeverStarted) {
  // The first load of a run may plan the nudges before anything else started the service.
  quit();
  auto bus = connect("app");
  LocalNotifications fresh(std::make_unique<DbusNotificationPresenter>(bus),
                           ReminderStore(folder.filePath("reminders.json")), [this] { return now; });
  Notifier::setServiceForTest(&fresh);
  prefs::nudgePermAsked.set(true);
  Nudges::clock = [this] { return now; };
  run(Nudges::sync(shippedNotifications(), 1));
  Nudges::clock = [] { return QDateTime::currentDateTime(); };
  QStringList keys;
  for (const StoredReminder& r : fresh.pending()) keys << r.key;
  EXPECT_EQ(keys, QStringList{"nudge_a"});
  EXPECT_EQ(fresh.pending().value(0).route, "record");
  Notifier::setServiceForTest(nullptr);
  QDBusConnection::disconnectFromBus(bus.name());
}

// The confirmation of a reminder on the task list, in every look: where the program cannot wait in
// the notification area it says that the reminder shows while Quorvanta is open.
TEST_F(Notifications, ReminderConfirmationRenderings) {
  registerDevice();
  svc().forceResponse("GET", "/api/tasks", 200, R"({"tasks":[
    {"meeting_id":"m1","idx":2,"task":"Book the offsite venue","owner":"Ann","meeting_title":"Planning"}]})");
  qvtest::inEveryLook([&](const qvtest::Look& look) {
    QWidget window;
    TasksScreen* screen = showTasks(window);
    window.resize(look.size);
    ui::showMessage(screen, reminderSetText(*l10n(screen), QDateTime(QDate(2026, 12, 17), QTime(9, 0)), true));
    ASSERT_TRUE(ui::MessageBar::current(screen));
    qvtest::renderToPng(&window, QStringLiteral("tasks_reminder_set_while_open") + look.suffix, look.size);
  });
}

// The reminders this computer set for tasks follow them whenever the task list loads, wherever
// the tasks changed (the minutes editor, another device): done or gone takes them away, a moved due
// date moves its 9 am reminder, a removed one takes it away, a date without one gets it, a task
// that moved to another index keeps its reminder under its new key (of two tasks of one text, each
// its own). Ticking a task done takes its reminders away at once, and its undo gives them back.
TEST_F(Notifications, TaskRemindersFollowTheirTasksWhereverTheyChanged) {
  registerDevice();
  svc().forceResponse("GET", "/api/tasks", 200, R"({"tasks":[
    {"meeting_id":"m1","idx":0,"task":"Ship the deck","meeting_title":"Plan","due_date":"2026-12-20"},
    {"meeting_id":"m1","idx":1,"task":"Book the room","meeting_title":"Plan","due_date":"2026-12-18","done":true},
    {"meeting_id":"m1","idx":2,"task":"Call Ann","meeting_title":"Plan"},
    {"meeting_id":"m1","idx":3,"task":"Order lunch","meeting_title":"Plan","due_date":"2026-12-22"},
    {"meeting_id":"m1","idx":4,"task":"Write the notes","meeting_title":"Plan"},
    {"meeting_id":"m3","idx":0,"task":"Send the deck","meeting_title":"Plan","owner":"Bob"},
    {"meeting_id":"m2","idx":0,"task":"Plan the quarter","meeting_title":"Plan"}]})");
  svc().forceResponse("POST", "/api/meetings/m2/tasks/0/done", 200, "{}");
  LocalNotifications& app = start();
  const auto nine = [](int day) { return QDateTime(QDate(2026, 12, day), QTime(9, 0)); };
  const auto set = [&](const QString& key, const QDateTime& at, const QString& title) {
    return *run(Notifier::remind(key, at, {title, "From \"Plan\"", "tasks"})).value;
  };
  ASSERT_TRUE(set("due-m1-0", nine(17), "Ship the deck"));           // its date moved to the 20th
  ASSERT_TRUE(set("due-m1-1", nine(18), "Book the room"));           // ticked done elsewhere
  ASSERT_TRUE(set("m1-1", now.addSecs(3600), "Book the room"));      // and its "Remind me"
  ASSERT_TRUE(set("due-m1-2", nine(19), "Call Ann"));                // its date removed
  ASSERT_TRUE(set("m1-3", now.addSecs(7200), "Pay the caterer"));    // deleted: index 3 is another
  ASSERT_TRUE(set("m1-5", now.addSecs(7200), "Write the notes"));    // moved up to index 4
  ASSERT_TRUE(set("m2-0", now.addSecs(86400), "Plan the quarter"));  // as it was
  // Ann's and Bob's "Send the deck"; Ann's was deleted, Bob's moved up and keeps its own time.
  const auto setFor = [&](const QString& key, const QDateTime& at, const QString& owner) {
    return *run(Notifier::remind(key, at, {"Send the deck", QString::fromUtf8("From \"Plan\" · ") + owner, "tasks"}))
                .value;
  };
  ASSERT_TRUE(setFor("m3-0", now.addSecs(3600), "Ann"));
  ASSERT_TRUE(setFor("m3-1", now.addSecs(3 * 3600), "Bob"));
  ASSERT_TRUE(*run(Notifier::remind("self-n1-0", now.addSecs(60), selfReminderText(*english, true, "Tea"))).value);
  const int before = writes;

  QWidget window;
  TasksScreen* screen = showTasks(window);
  // The reminders change at once; the file follows on a worker.
  ASSERT_TRUE(qvtest::waitUntil([&] { return !pendingKeys().contains("m1-5") && writes > before; }));
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_EQ(writes, before + 1) << "one change, written once";
  QMap<QString, QDateTime> waiting;
  for (const StoredReminder& r : app.pending()) waiting.insert(r.key, r.at);
  const QMap<QString, QDateTime> expected{{"due-m1-0", nine(20)},
                                          {"due-m1-3", nine(22)},
                                          {"m1-4", now.addSecs(7200)},
                                          {"m3-0", now.addSecs(3 * 3600)},
                                          {"m2-0", now.addSecs(86400)},
                                          {"self-n1-0", now.addSecs(60)}};
  EXPECT_EQ(waiting, expected);

  // Ticked done here: its reminder goes at once; the undo brings it back as it was.
  const TaskRef quarter = TasksScreenTestPeer::tasks(screen)->last();
  ASSERT_TRUE(run(TasksScreenTestPeer::toggle(screen, quarter)).ok());
  ASSERT_TRUE(qvtest::waitUntil([&] { return !pendingKeys().contains("m2-0"); }));
  ASSERT_TRUE(ui::MessageBar::current(screen));
  ui::MessageBar::current(screen)->triggerAction();
  ASSERT_TRUE(qvtest::waitUntil([&] { return pendingKeys().contains("m2-0"); }));
  EXPECT_FALSE(quarter->done);
  EXPECT_EQ(app.pending().last().at, now.addSecs(86400));
  EXPECT_EQ(app.pending().last().title, "Plan the quarter");
}

// A reminder belongs to the account that set it. After a sign-out another account's task list
// leaves it waiting, and it does not come, nor keep the program running, while that account is
// signed in; it comes once its own account is signed in again.
TEST_F(Notifications, ATaskReminderWaitsForTheAccountThatSetIt) {
  registerDevice();
  svc().forceResponse("GET", "/api/tasks", 200, R"({"tasks":[
    {"meeting_id":"b1","idx":0,"task":"Bob's own task","meeting_title":"Sync"}]})");
  QString account = "ann";
  Notifier::account = [&] { return account; };
  LocalNotifications& app = start();
  ASSERT_TRUE(*run(Notifier::remind("a1-0", now.addSecs(60), {"Ann's private task", "From \"1:1\"", "tasks"})).value);
  ASSERT_TRUE(*run(Notifier::remind("due-a1-0", now.addSecs(90), {"Ann's private task", "", "tasks"},
                                    ReminderKind::Dated))
                   .value);

  account = "bob";
  Notifier::accountChanged();
  {
    QWidget window;
    TasksScreen* screen = showTasks(window);
    // Its own following, run to its end.
    run(reconcileTaskReminders(*AppContext::of(screen).notifications, *TasksScreenTestPeer::tasks(screen), {}, now,
                               lookupAppLocalizations(AppLocale(u"en"))));
  }
  EXPECT_EQ(pendingKeys(), (QStringList{"a1-0", "due-a1-0"})) << "another account's list takes nothing away";
  EXPECT_FALSE(Notifier::userRemindersWaiting()) << "nothing of Bob's keeps the program running";
  advance(now.addSecs(180));
  EXPECT_TRUE(probeComesNext(1)) << "Ann's reminders do not show to Bob";

  account = "ann";
  Notifier::accountChanged();
  ASSERT_TRUE(waitFor(2));
  EXPECT_EQ(server.received[1].summary, english->nMissedReminders(2));
  EXPECT_TRUE(app.pending().isEmpty());
}

// A team task's reminder is the task's one reminder: set on the team's page it is followed there
// and on the task list (ticked done there, it goes), and a click on it opens the team's page.
TEST_F(Notifications, ATeamTasksReminderIsTheTasksOneReminderFollowedFromEitherPage) {
  registerDevice();
  svc().forceResponse("GET", "/api/teams/t9", 200,
                      R"({"name":"Crew","meetings":[{"meeting_id":"m1"},{"meeting_id":"x7"}],"members":[]})");
  svc().forceResponse("GET", "/api/teams/t9/tasks", 200, R"({"tasks":[
    {"meeting_id":"m1","idx":0,"task":"Ship the deck","owner":"Ann","meeting_title":"Plan"},
    {"meeting_id":"x7","idx":2,"task":"Review the budget","owner":"Cy","meeting_title":"Budget"}]})",
                      1);
  svc().forceResponse("GET", "/api/tasks", 200, R"({"tasks":[
    {"meeting_id":"m1","idx":0,"task":"Ship the deck","owner":"Ann","meeting_title":"Plan"}]})");
  svc().forceResponse("POST", "/api/meetings/m1/tasks/0/done", 200, "{}");
  now = QDateTime(QDate::currentDate(), QTime(10, 59));
  start();
  QWidget teamWindow;
  AppContext::install(&teamWindow, AppContext::shipped());
  auto* team = new TeamDetailScreen("t9");
  TeamDetailScreenTestPeer::clock(team) = [this] { return now; };
  (new QVBoxLayout(&teamWindow))->addWidget(team);
  teamWindow.resize(460, 900);
  teamWindow.show();
  ASSERT_TRUE(qvtest::waitUntil([&] { return TeamDetailScreenTestPeer::tasks(team).has_value(); }));
  for (const qv::TeamTask& task : *TeamDetailScreenTestPeer::tasks(team))
    EXPECT_TRUE(pickersAnswer(teamWindow, team, TeamDetailScreenTestPeer::remindTeamTask(team, task))
                    .startsWith("Reminder set for "));
  ASSERT_EQ(pendingKeys(), (QStringList{"m1-0", "x7-2"}));
  const QString route = pendingRoute("m1-0");
  EXPECT_EQ(routePayloadOf(route), (RoutePayload{.route = RoutePayload::Route::Team, .teamId = "t9"}));

  // The task list shows only m1's task: the other meeting's reminder is not its to take away.
  QWidget window;
  TasksScreen* screen = showTasks(window);
  run(reconcileTaskReminders(*AppContext::of(screen).notifications, *TasksScreenTestPeer::tasks(screen), {}, now,
                             lookupAppLocalizations(AppLocale(u"en"))));
  EXPECT_EQ(pendingKeys(), (QStringList{"m1-0", "x7-2"}));
  ASSERT_TRUE(run(TasksScreenTestPeer::toggle(screen, TasksScreenTestPeer::tasks(screen)->first())).ok());
  ASSERT_TRUE(qvtest::waitUntil([&] { return pendingKeys() == QStringList{"x7-2"}; }));

  // Done elsewhere, the team's task is no longer among its open ones: its reminder goes too.
  svc().forceResponse("GET", "/api/teams/t9/tasks", 200, R"({"tasks":[]})");
  ASSERT_TRUE(run(TeamDetailScreenTestPeer::load(team)).ok());
  ASSERT_TRUE(qvtest::waitUntil([&] { return pendingKeys().isEmpty(); }));
}

// The 9 am reminder goes with the saved date also when the task list closes while the date is
// being saved; so does its removal.
TEST_F(Notifications, ADueDateSavedAsTheTaskListClosesKeepsItsReminderInStep) {
  registerDevice();
  svc().forceResponse("GET", "/api/tasks", 200, R"({"tasks":[
    {"meeting_id":"m1","idx":2,"task":"Book the offsite venue","owner":"Ann","meeting_title":"Planning"}]})");
  svc().forceResponse("PATCH", "/api/meetings/m1/tasks/2", 200, "{}");
  now = QDateTime(QDate::currentDate(), QTime(7, 30));
  start();
  const auto closeWhileSaving = [&](const std::function<QCoro::Task<>(TasksScreen*, TaskRef)>& step) {
    svc().clearRequests();
    svc().delay("PATCH", "/api/meetings/m1/tasks/2", std::chrono::milliseconds(qvtest::scaled(300)), 1);
    auto window = std::make_unique<QWidget>();
    TasksScreen* screen = showTasks(*window);
    const TaskRef task = TasksScreenTestPeer::tasks(screen)->first();
    apitest::Running<void> saving(step ? step(screen, task) : TasksScreenTestPeer::setDueDate(screen, task));
    if (!step) saveDayPicker(*window);
    qvtest::waitUntil([&] { return svc().lastRequest("PATCH", "/api/meetings/m1/tasks/2").has_value(); });
    window.reset();  // the list closes while the service answers
    saving.wait();
  };
  closeWhileSaving(nullptr);
  ASSERT_TRUE(qvtest::waitUntil([&] { return pendingKeys() == QStringList{"due-m1-2"}; }));
  EXPECT_EQ(pendingAt(), QDateTime(now.date(), QTime(9, 0)));

  svc().forceResponse("GET", "/api/tasks", 200, R"({"tasks":[
    {"meeting_id":"m1","idx":2,"task":"Book the offsite venue","owner":"Ann","meeting_title":"Planning",
     "due_date":")" + now.date().toString("yyyy-MM-dd").toStdString() + R"("}]})");
  closeWhileSaving([](TasksScreen* screen, TaskRef task) { return TasksScreenTestPeer::clearDueDate(screen, task); });
  ASSERT_TRUE(qvtest::waitUntil([&] { return pendingKeys().isEmpty(); }));
}

// Where the system has a notification area, closing the window while a reminder the user set is
// waiting leaves the program there; the reminder comes at its time and a click on it brings the
// window back. With nothing waiting but the app's own prompts, or no notification area, closing
// the window ends the program.
TEST_F(Notifications, AClosedWindowWaitsInTheNotificationAreaWhileRemindersAreWaiting) {
  class FakeArea : public NotificationArea {
   public:
    bool present = true;
    bool shown = false;
    QStringList texts;
    bool available() const override { return present; }
    void show(const QString& tooltip, const QString& open, const QString& quit) override {
      shown = true;
      texts = {tooltip, open, quit};
    }
    void hide() override { shown = false; }
    void tell(const QString& title, const QString& text) override { told << title + " | " + text; }
    QStringList told;
  };
  start();
  auto owned = std::make_unique<FakeArea>();
  FakeArea& area = *owned;
  int windowShown = 0;
  int quits = 0;
  BackgroundReminders background(
      std::move(owned), {[&] { ++windowShown; }, [&] { ++quits; }},
      [&] {
        return BackgroundReminders::Texts{english->remindersWaitingTooltip(), english->openQuorvanta(),
                                          english->quitQuorvanta(),
                                          english->howToQuitFromArea(english->quitQuorvanta())};
      },
      [] { return Notifier::userRemindersWaiting(); },
      [told = false]() mutable { return !std::exchange(told, true); });
  Notifier::setBackground(&background);
  EXPECT_TRUE(Notifier::remindersOutliveWindow());
  EXPECT_EQ(reminderSetText(*english, QDateTime(QDate(2026, 12, 17), QTime(9, 0)), !Notifier::remindersOutliveWindow()),
            "Reminder set for Dec 17, 2026, 9:00 AM.");

  EXPECT_FALSE(background.windowClosing()) << "nothing waits";
  ASSERT_TRUE(*run(Notifier::remind("nudge_a", now.addSecs(3600), {"Record a meeting", "", "record"}, ReminderKind::Prompt)).value);
  EXPECT_FALSE(background.windowClosing()) << "only the app's own prompt waits";
  ASSERT_TRUE(*run(Notifier::remind("due-m1-0", now.addSecs(86400), {"Call Ann", "", "tasks"}, ReminderKind::Dated)).value);
  EXPECT_FALSE(background.windowClosing()) << "only a due date's reminder waits";
  EXPECT_FALSE(area.shown);

  ASSERT_TRUE(*run(Notifier::remind("m1-0", now.addSecs(60), {"Call Ann", "From \"Plan\"", "tasks"})).value);
  EXPECT_TRUE(background.windowClosing());
  EXPECT_TRUE(background.inBackground());
  EXPECT_TRUE(area.shown);
  EXPECT_EQ(area.texts,
            (QStringList{"Quorvanta is running to show your reminders", "Open Quorvanta", "Quit Quorvanta"}));
  EXPECT_EQ(area.told, QStringList{QString::fromUtf8("Quorvanta is running to show your reminders | To quit it, "
                                                     "choose \u201cQuit Quorvanta\u201d in its icon's menu.")})
      << "the first time it stays, it says so and how to quit";
  QStringList opened;
  Notifier::setTapHandler([&](const QString& route) { opened << route; });
  advance(now.addSecs(61));
  ASSERT_TRUE(waitFor(1));
  EXPECT_EQ(server.received[0].summary, "Call Ann");
  server.click(server.received[0].id);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !opened.isEmpty(); }));
  EXPECT_EQ(opened, QStringList{"tasks"});
  EXPECT_EQ(windowShown, 1) << "the window comes back";
  EXPECT_FALSE(area.shown) << "and the icon goes";

  // Closed again: the icon opens the window, or ends the program (what waits comes at the next start).
  ASSERT_TRUE(*run(Notifier::remind("m1-1", now.addSecs(86400), {"Send the deck", "", "tasks"})).value);
  EXPECT_TRUE(background.windowClosing());
  emit area.openRequested();
  EXPECT_EQ(windowShown, 2);
  EXPECT_FALSE(area.shown);
  EXPECT_TRUE(background.windowClosing());
  emit area.quitRequested();
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(area.shown);
  EXPECT_EQ(area.told.size(), 1) << "told once";

  // No notification area: the window's close ends the program, and a reminder's confirmation says
  // that it shows while the program is open.
  area.present = false;
  EXPECT_FALSE(Notifier::remindersOutliveWindow());
  EXPECT_FALSE(background.windowClosing());
  EXPECT_EQ(reminderSetText(*english, QDateTime(QDate(2026, 12, 17), QTime(9, 0)), !Notifier::remindersOutliveWindow()),
            "Reminder set for Dec 17, 2026, 9:00 AM. It shows while Quorvanta is open.");
  Notifier::setBackground(nullptr);
}

// Turning the daily prompt off while the reminders file cannot be written: the switch goes back on
// and says so, and the prompt keeps coming, also after a restart, as the switch says.
TEST_F(Notifications, TheDailyPromptsSwitchAndTheFileAgreeWhenTheFileCannotBeWritten) {
  start();
  ASSERT_TRUE(run(applySelfPrompt(shippedNotifications(), true, QTime(21, 0))).ok());
  ASSERT_TRUE(prefs::selfPromptOn.get());

  diskFails = true;
  QWidget window;
  AppContext::install(&window, AppContext::shipped());  // as on the app's window
  window.resize(460, 900);
  window.show();
  apitest::Running<void> sheet(openSelfPromptSheet(&window));
  ui::Switch* toggle = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] {
    for (auto* s : window.findChildren<ui::Switch*>())
      if (s->isVisible()) toggle = s;
    return toggle != nullptr;
  }));
  ASSERT_TRUE(toggle->isChecked());
  toggle->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return ui::MessageBar::current(&window) != nullptr; }));
  EXPECT_EQ(ui::MessageBar::current(&window)->text(), english->couldNotSaveTryAgain());
  EXPECT_TRUE(toggle->isChecked()) << "the switch shows what the file holds";
  EXPECT_TRUE(prefs::selfPromptOn.get());
  EXPECT_EQ(pendingKeys(), QStringList{"self_daily"});
  for (auto* layer : window.findChildren<ui::BottomSheet*>()) layer->dismiss();
  ASSERT_TRUE(sheet.wait().ok());

  diskFails = false;
  quit();
  start();
  EXPECT_EQ(pendingKeys(), QStringList{"self_daily"});
  advance(QDateTime(now.date(), QTime(21, 0, 1)));
  ASSERT_TRUE(waitFor(1)) << "the prompt that the switch shows on comes";
}

// Every home load plans the nudges again: the file is written once when the plan changes, on a
// worker thread, and not at all when it does not.
TEST_F(Notifications, NudgePlansWriteTheFileOnlyWhenTheyChangeAndOffTheUiThread) {
  start();
  prefs::nudgePermAsked.set(true);
  Nudges::clock = [this] { return now; };
  run(Nudges::sync(shippedNotifications(), 0));
  EXPECT_EQ(pendingKeys(), (QStringList{"nudge_a", "nudge_b", "nudge_c"}));
  EXPECT_EQ(writes, 1) << "three nudges, one write";
  for (int load = 0; load < 3; ++load) run(Nudges::sync(shippedNotifications(), 0));
  EXPECT_EQ(writes, 1) << "the same plan again: nothing written";
  run(Nudges::sync(shippedNotifications(), 2));
  EXPECT_EQ(pendingKeys(), QStringList{"nudge_a"});
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(writesOnUiThread, 0);
  Nudges::clock = [] { return QDateTime::currentDateTime(); };

  // A later start reads the plan that was written.
  quit();
  start();
  EXPECT_EQ(pendingKeys(), QStringList{"nudge_a"});
}

TEST(ReminderTexts, ATaskShowsItsTextAndWhereItCameFromWithItsOwner) {
  const auto en = lookupAppLocalizations(AppLocale(u"en"));
  struct Case {
    const char* task;
    NotificationText shown;
  };
  for (const Case& c : {
           Case{R"({"task":"Ship","meeting_title":"Plan","owner":"Ann"})", {"Ship", "From \"Plan\" · Ann", "tasks"}},
           Case{R"({"task":"Ship","meeting_title":"Plan","owner":"Unassigned"})", {"Ship", "From \"Plan\"", "tasks"}},
           Case{R"({"task":"Ship","owner":null})", {"Ship", "From \"a meeting\"", "tasks"}},
           Case{R"({"meeting_title":7})", {"Task", "From \"7\"", "tasks"}},
       }) {
    const NotificationText text =
        taskReminderText(*en, QJsonDocument::fromJson(c.task).object(), QStringLiteral("tasks"));
    EXPECT_EQ(text.title, c.shown.title) << c.task;
    EXPECT_EQ(text.body, c.shown.body) << c.task;
    EXPECT_EQ(text.route, c.shown.route) << c.task;
  }
  EXPECT_EQ(selfReminderText(*en, false, "").title, "Reminder");
  EXPECT_EQ(selfReminderText(*en, false, "Call mum").title, "Call mum");
}

// A file of a version that kept no kinds nor accounts reads on: its prompts stay prompts, its due
// dates' reminders (the only ones keyed "due-") are the app's, the others were asked for, and none
// names an account. What is written now reads back as it was.
TEST(ReminderStore, AnOlderFileReadsWithTheKindsItMeantAndKindsAndAccountsRoundTrip) {
  QTemporaryDir folder;
  const QString path = folder.filePath("reminders.json");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"reminders":[
    {"key":"nudge_a","at":"2026-12-15T14:00:00","channel":"tasks","title":"N","body":"","route":"record","prompt":true},
    {"key":"due-m1-0","at":"2026-12-16T09:00:00","channel":"tasks","title":"Ship","body":"","route":"tasks"},
    {"key":"m1-0","at":"2026-12-16T11:00:00","channel":"tasks","title":"Ship","body":"","route":"tasks"}]})");
  file.close();
  ReminderStore store(path);
  QList<StoredReminder> read = store.load();
  ASSERT_EQ(read.size(), 3);
  EXPECT_EQ(read[0].kind, ReminderKind::Prompt);
  EXPECT_EQ(read[1].kind, ReminderKind::Dated);
  EXPECT_EQ(read[2].kind, ReminderKind::Asked);
  for (const StoredReminder& r : read) EXPECT_TRUE(r.account.isEmpty()) << r.key.toStdString();

  read[1].account = "u-ann";
  read[2].kind = ReminderKind::Dated;
  store.save(read);
  EXPECT_EQ(store.load(), read);
}

TEST(ReminderStore, AFileThatIsNotAListOfRemindersIsKeptAsideAndReadsAsEmpty) {
  QTemporaryDir folder;
  const QString path = folder.filePath("reminders.json");
  ReminderStore store(path);
  EXPECT_TRUE(store.load().isEmpty()) << "no file yet";

  const StoredReminder kept{
      "k", QDateTime(QDate(2026, 12, 15), QTime(9, 30)), "tasks", "T", "B", "tasks", true, ReminderKind::Asked, "u1"};
  store.save({kept, {"", kept.at, "tasks", "no key", "", "", false, ReminderKind::Asked, ""}});
  EXPECT_EQ(store.load(), QList<StoredReminder>{kept}) << "an entry without a key is dropped";

  for (const QByteArray& bad : {QByteArray("{not json"), QByteArray("[1,2]"), QByteArray(R"({"reminders":3})")}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bad);
    file.close();
    EXPECT_TRUE(store.load().isEmpty()) << bad.constData();
    QFile aside(path + ".unreadable");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << bad.constData();
    EXPECT_EQ(aside.readAll(), bad) << "nothing is lost";
    EXPECT_FALSE(QFile::exists(path));
  }
}

}  // namespace
