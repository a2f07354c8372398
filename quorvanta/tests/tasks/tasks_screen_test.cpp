/*
 * Runs the tasks screen against the fixture's scripted service and checks what it shows, sends,
 * shares and announces. A test sets the service's answers first, then has open() build the screen
 * in a shown window and wait for its first load, and then acts through TasksScreenTestPeer or with
 * simulated mouse and keyboard input. Results are read from the shared task objects, the logged
 * requests, the window's message bar and the recording share. Steps that stop at a chooser are
 * started without waiting, answered, and only then awaited.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>

#include "app/app_routes.h"
#include "app/quorvanta_app.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/tasks/reminder_sheet.h"
#include "features/tasks/task_list_view.h"
#include "features/tasks/tasks_model.h"
#include "features/tasks/tasks_screen.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "platform/share.h"
#include "tests/support/api_fixture.h"
#include "tests/support/context_notifications.h"
#include "tests/support/recording_share.h"
#include "tests/support/screen_variants.h"
#include "tests/support/share_chooser_probe.h"
#include "tests/tasks/tasks_screen_test_peer.h"
#include "ui/kit.h"

using apitest::ApiFixture;
using apitest::run;
using apitest::Running;

namespace {

// The row counts in the tests rest on these four tasks: three are open and listed at first, and
// the fourth appears only with done tasks shown. Ann owns an open and a done task, bob one that is
// overdue, and the pilot task has no owner. A change here changes the expected chips, counts and
// paths.
const char* kTasks = R"({"tasks":[
  {"meeting_id":"m1","idx":0,"task":"Send the budget draft","owner":"bob","meeting_title":"Planning","started_at":"2026-03-02T10:00:00Z","due_date":"2020-01-02"},
  {"meeting_id":"m1","idx":1,"task":"Book the offsite venue","owner":"Ann","meeting_title":"Planning","started_at":"2026-03-02T10:00:00Z","due":"next week"},
  {"meeting_id":"m2","idx":0,"task":"Collect feedback from the pilot customers and write it up","meeting_title":"Pilot review","started_at":"2026-02-20T09:00:00Z"},
  {"meeting_id":"m2","idx":1,"task":"Old item","owner":"Ann","done":true,"started_at":"2026-02-20T09:00:00Z"}]})";

class TasksScreenTest : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    registerDevice();
    // Set before any screen exists, because a screen asks for its tasks as soon as it opens. Tests
    // that need another answer clear the scripts first.
    svc().forceResponse("GET", "/api/tasks", 200, kTasks);
    // The application's context on a window of its own, as the app has it: a screen finds it also
    // while it is made, before it is placed in its window. Its sharing records.
    AppContext context = AppContext::shipped();
    // The context holds a plain pointer to the fixture's recorder. A test that wants to replace
    // another service reads the context back, changes it and installs it again before it calls
    // open().
    context.share = &share;
    AppContext::install(&appWindow, context);
  }
  // The screen inside a shown window of its own.
  TasksScreen* open() {
    // A second call in the same test replaces the window, and the earlier window is deleted
    // together with its screen. Screen, bar and view pointers from before then dangle; a TaskRef
    // stays valid because it shares ownership.
    window = std::make_unique<QWidget>();
    // The route table goes in before the screen is made, since a screen that finds none on its
    // window complains, and that complaint fails the test.
    Routes::install(window.get(), appRoutes());
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* screen = new TasksScreen;
    column->addWidget(screen);
    window->resize(460, 900);
    window->show();
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and this
    // function returns a pointer. When the wait fails, the screen comes back without tasks.
    EXPECT_TRUE(qvtest::waitUntil([&] { return TasksScreenTestPeer::tasks(screen).has_value(); }));
    return screen;
  }
  // Returns the screen's own task object, so a test sees later changes to `done` or the due date
  // through it, and what it writes there the screen sees too. The list must have loaded, as the
  // optional is read unchecked; an unknown text gives null.
  TaskRef taskNamed(TasksScreen* screen, const QString& text) {
    for (const TaskRef& t : *TasksScreenTestPeer::tasks(screen))
      if (t->task == text) return t;
    return nullptr;
  }
  // The "done" values sent for a task, in order.
  QList<bool> sentDone(const char* path) {
    QList<bool> out;
    // A body without "done" reads as false, just like an explicit false, so tests compare the
    // whole list including its length.
    for (const auto& r : logged("POST", path))
      out << QJsonDocument::fromJson(QByteArray::fromStdString(r.body)).object().value("done").toBool();
    return out;
  }
  QWidget appWindow;
  std::unique_ptr<QWidget> window;
  qvtest::RecordingShare share;
};

TEST_F(TasksScreenTest, ChipsAndRows) {
  TasksScreen* screen = open();
  QStringList chips;
  for (ui::Chip* chip : TasksScreenTestPeer::ownerRow(screen)->chips()) chips << chip->text();
  EXPECT_EQ(chips, (QStringList{"All", "Ann", "bob", "Unassigned"}));
  EXPECT_EQ(TasksScreenTestPeer::list(screen)->model()->rowCount(), 3);  // the done one is hidden
  // The peer gives access to the stored choice itself. Writing to it changes nothing on screen
  // until refresh() applies it. A task without an owner is found under the name "Unassigned",
  // which leaves the pilot task alone.
  TasksScreenTestPeer::ownerChip(screen) = OwnerKey::named("Unassigned");
  TasksScreenTestPeer::refresh(screen);
  EXPECT_EQ(TasksScreenTestPeer::list(screen)->model()->rowCount(), 1);
}

// The list's reminders follow it through the notifications of its window: a load takes away the
// reminder of a task that is done and keeps that of an open one.
TEST_F(TasksScreenTest, ItsRemindersFollowItThroughTheNotificationsOfItsWindow) {
  qvtest::ContextNotifications notifications;
  const QDateTime later = QDateTime::currentDateTime().addDays(1);
  const auto texts = lookupAppLocalizations(AppLocale(u"en"));
  const auto textOf = [&](const char* task, const char* owner) {
    return taskReminderText(*texts, QJsonObject{{"task", task}, {"owner", owner}, {"meeting_title", "Planning"}},
                            QStringLiteral("tasks"));
  };
  // Both reminders stand before the screen opens. Their keys name tasks from the scripted list:
  // m2-1 is the done one and m1-1 is open. The texts are made by the function the application has
  // for reminders, in English.
  notifications.standing = {Notifier::reminder("m2-1", later, textOf("Old item", "Ann")),
                            Notifier::reminder("m1-1", later, textOf("Book the offsite venue", "Ann"))};
  AppContext context = AppContext::of(&appWindow);
  context.notifications = &notifications;
  AppContext::install(&appWindow, context);
  open();
  // The end of the load does not show that the reminders have been dealt with, so the wait is for
  // the change to reach the notifications.
  ASSERT_TRUE(qvtest::waitUntil([&] { return notifications.calls.contains("change"); }));
  QStringList keys;
  for (const ScheduledNotification& n : notifications.standing) keys << n.key;
  EXPECT_EQ(keys, QStringList{"m1-1"}) << "the done task's reminder went";
}

TEST_F(TasksScreenTest, ChoosingAnOwnerWithTheKeyboardKeepsItsChip) {
  TasksScreen* screen = open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  auto* owners = TasksScreenTestPeer::ownerRow(screen);
  // Chip 1 is Ann, after "All". The chips are read from the row each time and not kept in a
  // variable, because a choice can rebuild the row and leave an old pointer dangling.
  owners->chips()[1]->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(qvtest::waitUntil([&] { return owners->chips()[1]->hasFocus(); }));
  QTest::keyClick(owners->chips()[1], Qt::Key_Space);
  EXPECT_EQ(TasksScreenTestPeer::ownerChip(screen), OwnerKey::named("Ann"));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), owners->chips()[1]);
  // Tab moves only to visible widgets, so the next chip must be shown before the key is sent.
  ASSERT_TRUE(qvtest::waitUntil([&] { return owners->chips()[2]->isVisible(); }));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // on along the row
  EXPECT_EQ(QApplication::focusWidget(), owners->chips()[2]);
}

TEST_F(TasksScreenTest, AFailedLoadOffersARetryButton) {
  svc().clearScripts();
  // The last argument limits the failure to one request, so the load fails and the retry meets the
  // good answer set after it.
  svc().forceResponse("GET", "/api/tasks", 500, "{}", 1);
  svc().forceResponse("GET", "/api/tasks", 200, kTasks);
  // open() cannot be used here: it waits for tasks, and this first load brings none.
  window = std::make_unique<QWidget>();
  Routes::install(window.get(), appRoutes());
  auto* column = new QVBoxLayout(window.get());
  auto* screen = new TasksScreen;
  column->addWidget(screen);
  window->resize(460, 900);
  window->show();
  ASSERT_TRUE(qvtest::waitUntil([&] { return TasksScreenTestPeer::loadError(screen).has_value(); }));
  QAbstractButton* retry = nullptr;
  // The screen can hold more than one refresh area, so the button is taken from one that is
  // visible and offers a retry.
  for (auto* area : screen->findChildren<ui::RefreshArea*>())
    if (area->isVisible() && area->retryButton()) retry = area->retryButton();
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->text(), "Retry");
  retry->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return TasksScreenTestPeer::tasks(screen).has_value(); }));
  // Two requests in all, the failed one and the one from the button: the screen does not try again
  // by itself.
  EXPECT_EQ(logged("GET", "/api/tasks").size(), 2u);
}

TEST_F(TasksScreenTest, MarkingDoneOffersAnUndoThatReopensTheTask) {
  svc().forceResponse("POST", "/api/meetings/m1/tasks/1/done", 200, "{}");
  TasksScreen* screen = open();
  TaskRef task = taskNamed(screen, "Book the offsite venue");
  // run() returns when the toggle has finished, so the task, which is the screen's own object,
  // already shows the result.
  run(TasksScreenTestPeer::toggle(screen, task));
  EXPECT_TRUE(task->done);
  auto* bar = ui::MessageBar::current(screen);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text(), "Done: \u2068Book the offsite venue\u2069");
  EXPECT_EQ(bar->actionText(), "UNDO");
  bar->triggerAction();
  // The undo runs on its own and gives the test nothing to await, so its request in the log is the
  // sign that it was sent.
  ASSERT_TRUE(qvtest::waitUntil([&] { return sentDone("/api/meetings/m1/tasks/1/done").size() == 2; }));
  EXPECT_EQ(sentDone("/api/meetings/m1/tasks/1/done"), (QList<bool>{true, false}));
  EXPECT_FALSE(task->done);
  // A logged request has not yet been answered. Without this wait the check for a second message
  // could pass merely because it came too early.
  ASSERT_TRUE(apitest::waitUntilClientIdle());  // the undo has its answer
  EXPECT_EQ(ui::MessageBar::current(screen), nullptr) << "no second message";

  // Marking a done task open again shows nothing.
  run(TasksScreenTestPeer::toggle(screen, taskNamed(screen, "Old item")));
  EXPECT_EQ(ui::MessageBar::current(screen), nullptr);
}

TEST_F(TasksScreenTest, UndoAfterTheScreenClosedStillReachesTheService) {
  svc().forceResponse("POST", "/api/meetings/m1/tasks/0/done", 200, "{}");
  TasksScreen* screen = open();
  TaskRef task = taskNamed(screen, "Send the budget draft");
  run(TasksScreenTestPeer::toggle(screen, task));
  // Looked up through the window, because the bar is used after the screen is deleted. It has to
  // outlive the screen, and so does whatever its action needs to send the request.
  auto* bar = ui::MessageBar::current(window.get());
  ASSERT_TRUE(bar);
  delete screen;
  bar->triggerAction();
  ASSERT_TRUE(qvtest::waitUntil([&] { return sentDone("/api/meetings/m1/tasks/0/done").size() == 2; }));
  EXPECT_EQ(sentDone("/api/meetings/m1/tasks/0/done").last(), false);
}

TEST_F(TasksScreenTest, OnlyAPressAndReleaseOnOneRowWithoutADragActsOnIt) {
  TasksScreen* screen = open();
  TaskListView* view = TasksScreenTestPeer::list(screen);
  QWidget* viewport = view->viewport();
  ASSERT_EQ(view->model()->rowCount(), 3);
  // The rectangles are asked for at each call, so points taken after a refresh fit the rows as
  // they are then.
  const auto row = [&](int r) { return view->visualRect(view->model()->index(r, 0)); };
  const auto box = [&](int r) { return QPoint(row(r).left() + 28, row(r).center().y()); };  // the tick box
  const auto text = [&](int r) { return row(r).center(); };
  QSignalSpy toggled(view, &TaskListView::toggleRequested);
  QSignalSpy opened(view, &TaskListView::openRequested);
  // Presses the left button at `from`, moves to `to` in steps with it held, and releases there.
  const auto gesture = [&](QPoint from, QPoint to, int steps) {
    // With ten steps each move covers a tenth of the way. With no steps the loop does not run, so
    // nothing is divided by zero and the release comes at another place without a move before it.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    for (int step = 1; step <= steps; ++step) QTest::mouseMove(viewport, from + (to - from) * step / steps);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  };
  const auto refreshing = [&] {
    for (auto* area : screen->findChildren<ui::RefreshArea*>())
      if (area->isRefreshing()) return true;
    return false;
  };
  struct Case {
    const char* what;
    QPoint from, to;
    int steps;
  };
  // The three drags differ in what could be mistaken for a click: a release over a tick box, a
  // press and a release on two different boxes, and a press and a release on the same row with
  // movement between.
  const Case drags[] = {
      {"a pull to refresh let go over another row's tick box", text(0), box(2), 10},
      {"a press that slides onto the next row's box", box(0), box(1), 0},
      {"a drag along one row", text(1), text(1) + QPoint(60, 0), 6},
  };
  for (const Case& c : drags) {
    SCOPED_TRACE(c.what);
    gesture(c.from, c.to, c.steps);
    // The downward drag may start a refresh. It must be over before the signals are checked and
    // before the next drag begins, as a reload replaces the rows.
    ASSERT_TRUE(qvtest::waitUntil([&] { return !refreshing(); }));
    EXPECT_EQ(toggled.size(), 0);
    EXPECT_EQ(opened.size(), 0);
  }
  EXPECT_EQ(std::count_if(TasksScreenTestPeer::tasks(screen)->begin(), TasksScreenTestPeer::tasks(screen)->end(),
                          [](const TaskRef& task) { return task->done; }),
            1)
      << "only the one done from the start";
  EXPECT_TRUE(logged("POST", "/api/meetings/*").empty());

  // A press and release on the same spot still ticks, or opens, that row.
  svc().forceResponse("POST", "/api/meetings/*", 200, "{}");
  // Read before the click: ticking marks the task done and takes it out of the list, after which
  // row 1 would be another task.
  const TaskRef second = view->taskModel()->task(1);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, box(1));
  ASSERT_EQ(toggled.size(), 1);
  // Compares references, so the signal must carry the very object the model holds and not an equal
  // copy.
  EXPECT_EQ(toggled.at(0).at(0).value<TaskRef>(), second);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, text(0));
  EXPECT_EQ(opened.size(), 1);
}

TEST_F(TasksScreenTest, AnUndoTheServiceRefusesLeavesTheTaskDone) {
  struct Case {
    const char* name;
    QString title;
    const char* path;
    bool closed;  // the screen closes before the undo
  };
  const Case cases[] = {
      {"screen open", "Book the offsite venue", "/api/meetings/m1/tasks/1/done", false},
      {"screen closed", "Send the budget draft", "/api/meetings/m1/tasks/0/done", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first request, which marks the task done, succeeds; the second one, from the undo, is
    // refused.
    svc().forceResponse("POST", c.path, 200, "{}", 1);
    svc().forceResponse("POST", c.path, 500, R"({"error":"nope"})");
    TasksScreen* screen = open();
    // The test's own reference keeps the task alive after the screen is deleted, so its state can
    // still be followed in the closed case.
    TaskRef task = taskNamed(screen, c.title);
    run(TasksScreenTestPeer::toggle(screen, task));
    auto* bar = ui::MessageBar::current(window.get());
    ASSERT_TRUE(bar);
    if (c.closed) delete screen;
    bar->triggerAction();
    // Checked without running the event loop: the undo changes the task at once and does not wait
    // for the service.
    EXPECT_FALSE(task->done) << "open again at once";
    if (!c.closed) EXPECT_EQ(TasksScreenTestPeer::list(screen)->model()->rowCount(), 3) << "and listed";
    // The refusal arrives through the event loop and takes the undo back, so `done` goes from true
    // to false and to true again, and the visible rows go from 3 back to 2.
    ASSERT_TRUE(qvtest::waitUntil([&] { return task->done; })) << "done again once the service refused";
    EXPECT_EQ(sentDone(c.path), (QList<bool>{true, false}));
    if (!c.closed) EXPECT_EQ(TasksScreenTestPeer::list(screen)->model()->rowCount(), 2) << "and hidden again";
  }
}

TEST_F(TasksScreenTest, AFailedToggleGoesBackSilently) {
  svc().forceResponse("POST", "/api/meetings/m2/tasks/0/done", 500, R"({"error":"nope"})");
  TasksScreen* screen = open();
  TaskRef task = taskNamed(screen, "Collect feedback from the pilot customers and write it up");
  // When run() returns, the refusal has been handled and the task is open again. Going back is all
  // that happens: no message appears.
  run(TasksScreenTestPeer::toggle(screen, task));
  EXPECT_FALSE(task->done);
  EXPECT_EQ(ui::MessageBar::current(screen), nullptr);
}

TEST_F(TasksScreenTest, ATaskWithoutAWholeIndexFailsItsOwnActionAndSendsNothing) {
  // Every request about a meeting would succeed, so an action that sent one in spite of the bad
  // index would show in the log and would not look like an ordinary failure.
  svc().forceResponse("*", "/api/meetings/*", 200, "{}");
  TasksScreen* screen = open();
  const auto texts = l10n(screen);
  const auto message = [&] {
    auto* bar = ui::MessageBar::current(screen);
    return bar ? bar->text() : QString();
  };
  TaskRef task = taskNamed(screen, "Send the budget draft");
  // The shapes an index can take without being a whole number from zero up: absent, null, a
  // string, a fraction and a negative number.
  for (const QJsonValue& idx : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null), QJsonValue("0"),
                                QJsonValue(0.5), QJsonValue(-1)}) {
    SCOPED_TRACE(idx.isUndefined() ? std::string("missing") : json::encode(idx).toStdString());
    QJsonObject shape;
    if (!idx.isUndefined()) shape["idx"] = idx;
    // The index goes through the parser, so the task gets what a service answer of this shape
    // would give it. The other fields keep the values of the loaded task.
    task->idx = qv::Task::fromJson(shape).idx;

    run(TasksScreenTestPeer::toggle(screen, task));
    EXPECT_FALSE(task->done) << "a failed flip goes back";
    EXPECT_EQ(message(), QString()) << "silently";
    run(TasksScreenTestPeer::clearDueDate(screen, task));
    EXPECT_EQ(message(), texts->couldNotRemoveDate());
    // The removal failed, so the date that was there must still be there.
    EXPECT_EQ(task->dueDate, "2020-01-02");
    run(TasksScreenTestPeer::addToCalendar(screen, task));
    EXPECT_EQ(message(), texts->couldNotBuildCalendarEvent());
    // The message left by the calendar step would otherwise still show in the next round, where
    // the toggle is expected to be silent.
    if (auto* bar = ui::MessageBar::current(screen)) bar->dismiss();
  }
  EXPECT_TRUE(logged("*", "/api/meetings/*").empty()) << "nothing is sent about another item";
  EXPECT_TRUE(share.steps.isEmpty());
}

TEST_F(TasksScreenTest, ALongNonAsciiTitleStillExportsItsCalendarFile) {
  svc().forceResponse("GET", "/api/meetings/m1/tasks/0/ics", 200, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", -1,
                      "text/calendar");
  TasksScreen* screen = open();
  TaskRef task = taskNamed(screen, "Send the budget draft");
  // The part a plain file name can use comes last, after 300 Cyrillic letters. Only the x's
  // survive, cut to 80, so the unusable characters have to go before the name is shortened;
  // cutting first would leave none.
  task->task = QString(300, QChar(0x0416)) + " ✓ " + QString(300, QLatin1Char('x'));
  {
    // Started but not awaited, as the step stops at the chooser: the test picks "Open" first and
    // then waits for the end. The chooser's title is still the full text of 603 characters.
    Running<void> adding(TasksScreenTestPeer::addToCalendar(screen, task));
    EXPECT_EQ(qvtest::pickShareChoice(window.get(), "Open").title, task->task);
    ASSERT_TRUE(adding.wait().ok());
  }
  ASSERT_EQ(share.steps.size(), 1);
  EXPECT_EQ(share.steps[0].action, qvtest::RecordingShare::Action::Open);
  const QFileInfo file(share.steps[0].arguments.value(0));
  EXPECT_TRUE(file.exists());
  EXPECT_EQ(file.fileName(), QString(80, QLatin1Char('x')) + ".ics");
  // Nothing usable is left of a title in Cyrillic alone, so the file gets the fixed name
  // "quorvanta.ics" and not an empty one.
  task->task = QString(10, QChar(0x0416));
  Running<void> again(TasksScreenTestPeer::addToCalendar(screen, task));
  qvtest::pickShareChoice(window.get(), "Open");
  ASSERT_TRUE(again.wait().ok());
  EXPECT_EQ(QFileInfo(share.steps.value(1).arguments.value(0)).fileName(), "quorvanta.ics");
  EXPECT_EQ(ui::MessageBar::current(screen), nullptr);
}

// "Send to…" of a task and the owner's list reach the share chooser under their subjects.
TEST_F(TasksScreenTest, ATaskAndAnOwnersListAreSharedThroughTheChooser) {
  TasksScreen* screen = open();
  const auto texts = l10n(screen);
  TaskRef task = taskNamed(screen, "Book the offsite venue");
  // Sending an owner's items takes the owner from the chosen chip, so Ann is chosen before the
  // second case runs.
  TasksScreenTestPeer::ownerChip(screen) = OwnerKey::named("Ann");
  struct Case {
    // A function and not a task: a QCoro task starts running when it is created, and building both
    // with the table would start both shares at once.
    std::function<QCoro::Task<>()> share;
    QString subject, text;
  };
  const Case cases[] = {
      {[&] { return TasksScreenTestPeer::shareTask(screen, task); }, "Book the offsite venue",
       outgoingText(taskShareText(*texts, *task))},
      {[&] { return TasksScreenTestPeer::sendOwnerItems(screen); }, texts->actionItemsFor(isolate("Ann")),
       outgoingText(ownerItemsText(*texts, "Ann", *TasksScreenTestPeer::tasks(screen)))},
  };
  for (const Case& c : cases) {
    // The recorder belongs to the fixture and keeps its steps, so it is emptied to have each case
    // check its own single step.
    share.steps.clear();
    Running<void> sharing(c.share());
    const auto shown = qvtest::pickShareChoice(window.get(), "Copy");
    ASSERT_TRUE(sharing.wait().ok());
    EXPECT_EQ(shown.title, c.subject);
    EXPECT_EQ(shown.choices, (QStringList{"Copy", "E-mail"}));
    ASSERT_EQ(share.steps.size(), 1);
    EXPECT_EQ(share.steps[0].arguments, QStringList{c.text});
    EXPECT_EQ(ui::MessageBar::current(screen)->text(), texts->copiedToClipboard());
  }
}

// An owner called "All" is an owner like any other: a chip of its own, beside the chip of every
// owner, that shows only that owner's tasks and offers to send them.
TEST_F(TasksScreenTest, AnOwnerNamedAllHasAChipOfItsOwn) {
  svc().clearScripts();
  svc().forceResponse("GET", "/api/tasks", 200, R"({"tasks":[
    {"meeting_id":"m1","idx":0,"task":"Alls task","owner":"All"},
    {"meeting_id":"m1","idx":1,"task":"Anns task","owner":"Ann"},
    {"meeting_id":"m1","idx":2,"task":"Bos task","owner":"Bo"}]})");
  TasksScreen* screen = open();
  // The chips labelled "All", read anew after each choice (a choice rebuilds the row).
  const auto allChips = [&] {
    QList<ui::Chip*> named;
    for (ui::Chip* chip : TasksScreenTestPeer::ownerRow(screen)->chips())
      if (chip->text() == "All") named << chip;
    return named;
  };
  ASSERT_EQ(allChips().size(), 2) << "every owner's chip and the owner's own";
  // Told apart by sight and by ear: the owner's chip bears a person and is read as an owner.
  const auto nameOf = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
  EXPECT_EQ(nameOf(allChips()[0]), "All");
  EXPECT_EQ(nameOf(allChips()[1]), l10n(screen)->taskShareOwner("All"));
  // Taken while this chip is not chosen. After the click the other "All" chip is the unchosen one,
  // so the later comparison is between two unchosen chips and a difference cannot come from the
  // selection.
  const QImage ownerChipUnchosen = allChips()[1]->grab().toImage();
  allChips()[1]->click();
  TaskListView* list = TasksScreenTestPeer::list(screen);
  ASSERT_EQ(list->model()->rowCount(), 1);
  EXPECT_EQ(list->taskModel()->task(0)->task, "Alls task");
  EXPECT_TRUE(TasksScreenTestPeer::shareButton(screen)->isVisibleTo(screen)) << "that owner's items can be sent";
  EXPECT_NE(allChips()[0]->grab().toImage(), ownerChipUnchosen) << "both unchosen, they look different";
  // Back on the chip for every owner all three tasks return, and the share button goes, since
  // there is no single owner whose items could be sent.
  allChips()[0]->click();
  EXPECT_EQ(list->model()->rowCount(), 3);
  EXPECT_FALSE(TasksScreenTestPeer::shareButton(screen)->isVisibleTo(screen));
}

// The bar is built once: pressing "Show done", or a reload, leaves the keyboard on the control it
// was on (a bar made anew would hand it to the next control, a task's done box).
TEST_F(TasksScreenTest, TheBarKeepsTheKeyboardWhereItWas) {
  TasksScreen* screen = open();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const auto texts = l10n(screen);
  // Finds a visible button by its accessible name or its text, so it also finds one that shows an
  // icon only. The name must be in the interface language.
  const auto barButton = [&](const QString& name) -> QAbstractButton* {
    for (auto* b : screen->findChildren<QAbstractButton*>())
      if (b->isVisible() && (b->accessibleName() == name || b->text() == name)) return b;
    return nullptr;
  };
  QAbstractButton* done = barButton(texts->showDone());
  ASSERT_TRUE(done);
  done->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(qvtest::waitUntil([&] { return done->hasFocus(); }));
  QTest::keyClick(done, Qt::Key_Space);
  // The three open tasks and the done one.
  ASSERT_EQ(TasksScreenTestPeer::list(screen)->model()->rowCount(), 4) << "done ones shown";
  auto* focused = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
  ASSERT_NE(focused, nullptr) << "the keyboard is on a button";
  EXPECT_EQ(focused->text(), texts->hideDone()) << "the same button, now saying Hide done";

  QAbstractButton* sort = barButton(texts->sortTooltip());
  ASSERT_TRUE(sort);
  sort->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(qvtest::waitUntil([&] { return sort->hasFocus(); }));
  // Awaits the whole reload, so the focus is checked after the new tasks have been applied, when a
  // rebuilt bar would have lost it.
  run(TasksScreenTestPeer::load(screen));
  EXPECT_EQ(QApplication::focusWidget(), sort) << "a reload keeps the keyboard on Sort";
}

// The list opens with the keyboard on the list of tasks, a control with a name (not on the page).
TEST_F(TasksScreenTest, OpensWithTheKeyboardOnTheNamedList) {
  window = std::make_unique<QWidget>();
  Routes::install(window.get(), appRoutes());
  auto* column = new QVBoxLayout(window.get());
  column->setContentsMargins(0, 0, 0, 0);
  auto* navigator = new Navigator;
  // An empty page lies below, so the tasks screen is opened on top of something and can be popped
  // again at the end.
  navigator->setRoot(new QWidget);
  column->addWidget(navigator);
  window->resize(460, 900);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  spawn(openTasksScreen(navigator));
  // Read straight after spawn(), so openTasksScreen has to put the screen on the navigator before
  // it first waits for anything.
  auto* screen = qobject_cast<TasksScreen*>(navigator->currentWidget());
  ASSERT_TRUE(screen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return TasksScreenTestPeer::tasks(screen).has_value(); }));
  // The focus may arrive some time after the tasks, so the test waits until some widget has it and
  // then checks which one.
  ASSERT_TRUE(qvtest::waitUntil([&] { return QApplication::focusWidget() != nullptr; }));
  QWidget* focus = QApplication::focusWidget();
  EXPECT_EQ(focus, TasksScreenTestPeer::list(screen));
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name).isEmpty());
  navigator->pop();
}

// A failed load is said as it appears: the retry button sits in a notification named by the
// failure's text, which a screen reader announces as it does a message bar (the announcement
// itself reaches only an active accessibility bridge: the walk hears it).
TEST_F(TasksScreenTest, AFailedLoadIsSaidAsItAppears) {
  svc().clearScripts();
  // Without a limit, unlike in the retry test, so the failure stays on screen while it is
  // examined.
  svc().forceResponse("GET", "/api/tasks", 500, "{}");
  window = std::make_unique<QWidget>();
  Routes::install(window.get(), appRoutes());
  auto* column = new QVBoxLayout(window.get());
  auto* screen = new TasksScreen;
  column->addWidget(screen);
  window->resize(460, 900);
  window->show();
  ASSERT_TRUE(qvtest::waitUntil([&] { return TasksScreenTestPeer::loadError(screen).has_value(); }));
  const QString failure = l10n(screen)->couldNotLoadTasksPull();
  QAbstractButton* retry = nullptr;
  for (auto* area : screen->findChildren<ui::RefreshArea*>())
    if (area->isVisible() && area->retryButton()) retry = area->retryButton();
  ASSERT_TRUE(retry);
  // The notification is reached as the button's parent in the accessibility tree, the way a screen
  // reader would come to it, and not by the type of a widget.
  QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(retry)->parent();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->role(), QAccessible::Notification);
  EXPECT_TRUE(qvtest::waitUntil([&] { return notice->text(QAccessible::Name) == failure; }))
      << notice->text(QAccessible::Name).toStdString();
}

// The screen closes while a request of one of its steps is on its way: the answer comes for a
// screen that is gone, nothing of the screen runs on (linux-asan reports a read of the freed
// screen), nothing is shown, and the step ends.
TEST_F(TasksScreenTest, ClosingWhileAStepWaitsForTheServiceShowsNothing) {
  // Each request succeeds, late: what the screen would do with the answer is what must not run.
  svc().forceResponse("POST", "/api/meetings/m1/tasks/1/done", 200, "{}");
  svc().forceResponse("PATCH", "/api/meetings/m1/tasks/1", 200, "{}");
  svc().forceResponse("GET", "/api/meetings/m1/tasks/1/ics", 200, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", -1,
                      "text/calendar");
  TasksScreen* screen = open();
  struct Case {
    const char* name;
    std::string method, path;
    std::function<QCoro::Task<>(TasksScreen*, TaskRef)> step;
  };
  // Each row names the request its step sends, so the loop can delay exactly that one and see when
  // it has gone out. The steps take the screen as an argument because it is made anew between
  // rounds.
  const Case cases[] = {
      {"load", "GET", "/api/tasks", [](TasksScreen* s, TaskRef) { return TasksScreenTestPeer::load(s); }},
      {"done", "POST", "/api/meetings/m1/tasks/1/done", TasksScreenTestPeer::toggle},
      {"due removed", "PATCH", "/api/meetings/m1/tasks/1", TasksScreenTestPeer::clearDueDate},
      {"calendar file", "GET", "/api/meetings/m1/tasks/1/ics", TasksScreenTestPeer::addToCalendar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The screen was deleted in the round before. open() also replaces the window, so no message
    // or layer is carried over.
    if (!screen) screen = open();
    TaskRef task = taskNamed(screen, "Book the offsite venue");
    // The removal needs a date to remove, and this task comes from the service with words only.
    task->dueDate = "2030-01-01";
    // open() has already logged a GET for the tasks. Left in the log, it would end the wait below
    // before the load under test had sent its own request.
    svc().clearRequests();
    // Set after open(), so that the single delay is not used up by the first load. One second,
    // scaled, leaves time to delete the screen while the answer is still pending.
    svc().delay(c.method, c.path, std::chrono::milliseconds(qvtest::scaled(1000)), 1);
    Running<void> step(c.step(screen, task));
    // The request must have reached the service before the screen goes; otherwise the test would
    // cover a step cut off before it sent anything.
    ASSERT_TRUE(qvtest::waitUntil([&] { return !logged(c.method, c.path).empty(); }));
    delete screen;
    screen = nullptr;
    // The wait is bounded at five times the delay, so the late answer has come in before the
    // checks that nothing followed from it.
    ASSERT_TRUE(apitest::waitUntilClientIdle(qvtest::scaled(5000))) << "the answer has come";
    const auto& ended = step.wait();
    ASSERT_TRUE(ended.finished);
    // A step may end normally or with the error that says its owner is gone; any other error fails
    // the test.
    EXPECT_TRUE(!ended.error || isOwnerGone(ended.error)) << apitest::describe(ended.error);
    EXPECT_EQ(ui::MessageBar::current(window.get()), nullptr) << "nothing told for a screen that is gone";
    EXPECT_TRUE(share.steps.isEmpty());
    // Aimed above all at the calendar step, whose answer would open the share chooser if the
    // screen were still there. The layers are searched from the window because it outlives the
    // screen.
    ui::Overlay* layer = nullptr;
    for (auto* open : window->findChildren<ui::Overlay*>())
      if (open->isOpen()) layer = open;
    EXPECT_EQ(layer, nullptr) << "no chooser without its screen";
  }
}

TEST_F(TasksScreenTest, Renderings) {
  // The renderer makes its own windows, so open() is not used. Each look loads the list again from
  // the same scripted answer, which therefore must not be limited to one request.
  qvtest::renderVariants(
      "tasks_tasks_list", [] { return new TasksScreen; },
      [](QWidget* w) { return TasksScreenTestPeer::tasks(static_cast<TasksScreen*>(w)).has_value(); },
      [](QWidget* w) {
        EXPECT_TRUE(qvtest::shows(w, "Send the budget draft"));
        EXPECT_TRUE(qvtest::shows(w, "Book the offsite venue"));
      });
  // An owner's long name in another script, tasks in scripts with taller lines, a due typed as a
  // date in the minutes: the owner's chip scrolls with the row, nothing widens the page.
  svc().clearScripts();
  svc().forceResponse("GET", "/api/tasks", 200, R"json({"tasks":[
    {"meeting_id":"m1","idx":0,"task":"ส่งบันทึกการเปิดตัวให้ทีมก่อนวันศุกร์","owner":"عبد الرحمن بن محمد بن عبد الله بن عبد العزيز بن فيصل بن تركي آل سعود الحربيي","meeting_title":"مراجعة خطة الإطلاق","started_at":"2026-03-02T10:00:00Z","due":"2031-12-28"},
    {"meeting_id":"m1","idx":1,"task":"审查入门文案并在周五之前发布测试版","owner":"Ann","meeting_title":"Launch plan","started_at":"2026-03-02T10:00:00Z","due":"Thursday"},
    {"meeting_id":"m2","idx":0,"task":"Collect feedback","owner":"Bo","meeting_title":"Pilot review","started_at":"2026-02-20T09:00:00Z"}]})json");
  qvtest::renderVariants(
      "tasks_tasks_long_owner", [] { return new TasksScreen; },
      [](QWidget* w) { return TasksScreenTestPeer::tasks(static_cast<TasksScreen*>(w)).has_value(); },
      [](QWidget* w) {
        auto* screen = static_cast<TasksScreen*>(w);
        // A long name must not push the row or the list beyond the screen's width; the page keeps
        // its size and the chips scroll inside it.
        EXPECT_LE(TasksScreenTestPeer::ownerRow(screen)->width(), w->width());
        EXPECT_LE(TasksScreenTestPeer::list(screen)->width(), w->width());
      });
  svc().clearScripts();
  svc().forceResponse("GET", "/api/tasks", 500, "{}");
  // Readiness is now the error and not the tasks, which never arrive here. The expected text is
  // read from the screen in each look, so it is in that look's language.
  qvtest::renderVariants(
      "tasks_tasks_error", [] { return new TasksScreen; },
      [](QWidget* w) { return TasksScreenTestPeer::loadError(static_cast<TasksScreen*>(w)).has_value(); },
      [](QWidget* w) {
        EXPECT_TRUE(qvtest::shows(w, *TasksScreenTestPeer::loadError(static_cast<TasksScreen*>(w))));
        EXPECT_TRUE(qvtest::shows(w, l10n(w)->retryAction()));
      });
}

// Each task keeps its own reading direction: the service's English tasks in an Arabic window,
// Arabic and Hebrew tasks, owners and meeting titles in an English window.
TEST_F(TasksScreenTest, MixedDirectionRenderings) {
  // The raw string needs a delimiter of its own: one task ends in a closing bracket followed by a
  // quote, which would end a plain raw string right there.
  const char* mixed = R"json({"tasks":[
  {"meeting_id":"m1","idx":0,"task":"إرسال مسودة الميزانية إلى الفريق.","owner":"سارة","meeting_title":"مراجعة الميزانية","started_at":"2026-03-02T10:00:00Z","due_date":"2020-01-02"},
  {"meeting_id":"m1","idx":1,"task":"להזמין אולם לכנס (200 איש)","owner":"דנה כהן","meeting_title":"תכנון רבעוני","started_at":"2026-03-02T10:00:00Z","due":"next week"},
  {"meeting_id":"m2","idx":0,"task":"Collect feedback from the pilot customers and write it up.","owner":"سارة","meeting_title":"مراجعة التجربة","started_at":"2026-02-20T09:00:00Z"}]})json";
  struct Case {
    const char* language;
    const char* tasks;
    const char* name;
  };
  // Meeting titles in Thai and with emoji are drawn in fallback fonts taller than the list's own.
  const char* fallback = R"json({"tasks":[
  {"meeting_id":"m1","idx":0,"task":"Send the budget draft","owner":"Ann","meeting_title":"ประชุมวางแผนงบประมาณประจำไตรมาส 🎉 ทีมการตลาดและฝ่ายขาย 🚀 สรุปผลทั้งหมดของไตรมาส","started_at":"2026-03-02T10:00:00Z","due_date":"2020-01-02"},
  {"meeting_id":"m1","idx":1,"task":"Book the offsite venue 🏨","owner":"Bo","meeting_title":"Offsite 🌴🌴 planning with the whole team, the agenda and the budget","started_at":"2026-03-02T10:00:00Z"},
  {"meeting_id":"m2","idx":0,"task":"Collect feedback","meeting_title":"Pilot review","started_at":"2026-02-20T09:00:00Z"}]})json";
  // The first case puts the ordinary English tasks into an Arabic window; the other two keep the
  // window English and vary the scripts of the tasks.
  const Case cases[] = {{"ar", kTasks, "tasks_tasks_mixed_ar"},
                        {"en", mixed, "tasks_tasks_mixed_en"},
                        {"en", fallback, "tasks_tasks_fallback_fonts"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    svc().clearScripts();
    svc().forceResponse("GET", "/api/tasks", 200, c.tasks);
    // The language is applied before open(), because a screen takes its texts and direction from
    // the locale it is built in.
    setInterfaceLocale(AppLocale{QString::fromLatin1(c.language)});
    QuorvantaApp::applyInterfaceLocale();
    open();
    qvtest::renderToPng(window.get(), QString::fromLatin1(c.name));
  }
  // The locale belongs to the whole application, not to this fixture, and other tests compare
  // English texts, so it is set back at the end.
  setInterfaceLocale(AppLocale{QStringLiteral("en")});
  QuorvantaApp::applyInterfaceLocale();
}

}  // namespace
