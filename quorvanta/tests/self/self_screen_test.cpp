/*
 * Drives the self screen in real Qt windows against a service whose answers are scripted. A test
 * scripts the answer to GET /api/self, opens the screen, and then acts through clicks, keys or the
 * peer's coroutines. run() sees a coroutine through to its end, while Running holds one that still
 * waits, for a dialog or a slow answer, as the test goes on. Results are read from the screen's
 * data, its message bar and the log of requests. The script has to stand before the screen opens,
 * because the first load starts without being asked for.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "core/async.h"
#include "features/app_context.h"
#include "features/self/self_prompt_sheet.h"
#include "features/self/self_screen.h"
#include "l10n/l10n.h"
#include "store/pref_keys.h"
#include "tests/self/self_screen_test_peer.h"
#include "tests/support/api_fixture.h"
#include "tests/support/context_notifications.h"
#include "tests/support/screen_variants.h"
#include "tests/support/window_probe.h"
#include "ui/kit.h"
#include "ui/navigator.h"
#include "ui/progress.h"
#include "ui/refresh_area.h"
#include "ui/row_list_view.h"

using apitest::ApiFixture;
using apitest::run;
using apitest::Running;

namespace {

std::string json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// The tests lean on how the items are shared out between two notes: the decision and the reminder
// belong to n2, both to-dos and the first idea to n1. The first to-do is open and overdue, the
// second done, and only the reminder is pinned. The argument is the number of notes still being
// written up, which decides whether the screen polls.
QJsonObject space(int processing) {
  return {
      {"processing", processing},
      {"todos",
       QJsonArray{QJsonObject{{"meeting_id", "n1"}, {"idx", 0}, {"task", "Call the bank"}, {"due_date", "2020-01-01"}},
                  QJsonObject{{"meeting_id", "n1"}, {"idx", 1}, {"task", "Renew passport"}, {"done", true}}}},
      {"reminders", QJsonArray{QJsonObject{
                        {"meeting_id", "n2"}, {"idx", 0}, {"text", "Mum's birthday on Sunday"}, {"pinned", true}}}},
      {"ideas",
       QJsonArray{QJsonObject{{"meeting_id", "n1"}, {"idx", 0}, {"text", "A garden for the office"}},
                  QJsonObject{{"meeting_id", "n2"}, {"idx", 1}, {"text", "Office plants that need little light"}}}},
      {"decisions", QJsonArray{QJsonObject{{"meeting_id", "n2"}, {"idx", 0}, {"text", "No meetings on Fridays"}}}},
      {"talks", QJsonArray{QJsonObject{{"id", "n1"},
                                       {"title", "Morning walk"},
                                       {"started_at", "2026-03-02T07:30:00Z"},
                                       {"summary", "Errands and a few ideas for the office"}},
                           QJsonObject{{"id", "n2"}, {"summary", "Family and work"}}}}};
}

// The screen's window is declared after the context's window and is therefore destroyed before it.
class SelfScreenTest : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    registerDevice();
    // The application's context, on a window of its own: every screen here, also those the
    // renderings place on windows of their own, finds it as it finds the app's window.
    AppContext::install(appWindow.get(), AppContext::shipped());
  }
  // Returns once the first load has brought data, so the answer must be scripted before and must
  // be a success. The window owns the screen through its layout, and a second call destroys the
  // first window together with its screen.
  SelfScreen* open() {
    window = std::make_unique<QWidget>();
    Routes::install(window.get(), appRoutes());
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto* screen = new SelfScreen;
    column->addWidget(screen);
    window->resize(460, 900);
    window->show();
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_TRUE(qvtest::waitUntil([&] { return SelfScreenTestPeer::selfData(screen).has_value(); }));
    return screen;
  }
  std::unique_ptr<QWidget> appWindow = std::make_unique<QWidget>();
  std::unique_ptr<QWidget> window;
};

TEST_F(SelfScreenTest, PollsEverySixSecondsWhileNotesAreWrittenUpWithOneTimer) {
  svc().forceResponse("GET", "/api/self", 200, json(space(2)), 1);
  SelfScreen* screen = open();
  ASSERT_TRUE(SelfScreenTestPeer::pollTimer(screen));
  EXPECT_EQ(SelfScreenTestPeer::pollTimer(screen)->interval(), 6000);
  // Overlapping loads that both find notes in the works keep the one timer.
  svc().forceResponse("GET", "/api/self", 200, json(space(2)), 2);
  // Both loads start before either is waited for, so the second begins while the first is under
  // way.
  Running<void> a(SelfScreenTestPeer::load(screen));
  Running<void> b(SelfScreenTestPeer::load(screen));
  a.wait();
  b.wait();
  // Counting the children by name finds a second timer that the screen's own pointer would not
  // show.
  EXPECT_EQ(screen->findChildren<QTimer*>("selfPoll").size(), 1);
  EXPECT_TRUE(SelfScreenTestPeer::listBody(screen)->findChild<ui::ProgressRing*>());
  svc().forceResponse("GET", "/api/self", 200, json(space(0)), 1);
  // With no note left in the works the timer has to be gone, not just stopped: the pointer is
  // empty and no child of that name remains.
  run(SelfScreenTestPeer::load(screen));
  EXPECT_FALSE(SelfScreenTestPeer::pollTimer(screen));
  EXPECT_TRUE(screen->findChildren<QTimer*>("selfPoll").isEmpty());
}

TEST_F(SelfScreenTest, TheKeyboardStaysOnItsRowThroughReloadsAndKeystrokes) {
  svc().forceResponse("GET", "/api/self", 200, json(space(1)));
  SelfScreen* screen = open();
  ui::RowListView* list = SelfScreenTestPeer::list(screen);
  list->setFocus();
  // Looks the row up by its title at each use, because a rebuilt list may hold it at another
  // position. An unknown title gives an invalid index.
  const auto rowTitled = [&](const QString& title) {
    for (int i = 0; i < list->rows()->rowCount(); ++i)
      if (list->rows()->rows()[i].title == title) return list->rows()->index(i);
    return QModelIndex();
  };
  list->setCurrentIndex(rowTitled("Office plants that need little light"));
  ASSERT_TRUE(list->currentRow());
  run(SelfScreenTestPeer::load(screen));  // what the poll does
  // The title contains an o, so the row passes the filter. Backspace then empties the query and
  // the full list returns, with the row current throughout.
  QTest::keyClicks(SelfScreenTestPeer::searchField(screen)->lineEdit(), "o");
  QTest::keyClick(SelfScreenTestPeer::searchField(screen)->lineEdit(), Qt::Key_Backspace);
  ASSERT_TRUE(list->currentRow());
  EXPECT_EQ(list->currentRow()->title, "Office plants that need little light");
  // A tap on a to-do's circle ticks it; the list, rebuilt without it, keeps the keyboard at its place.
  svc().forceResponse("POST", "/api/meetings/n1/tasks/0/done", 200, "{}");
  const QModelIndex todo = rowTitled("Call the bank");
  // The circle is painted by the delegate and is no widget, so its place is worked out from the
  // row's rectangle and the layout direction. The click goes to the viewport, where an item view
  // takes its mouse events.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    ui::RowDelegate::checkRect(list->visualRect(todo), list->rows()->rows()[todo.row()],
                                               list->layoutDirection())
                        .center());
  // Read straight after the click, with no wait for the service: the tick shows at once.
  EXPECT_TRUE(SelfScreenTestPeer::selfData(screen)->list(SelfKind::Todos).value(0)->done);
  ASSERT_TRUE(list->currentRow());
  // The done passport to-do is not listed, so the row that moves into the ticked one's place is
  // the pinned reminder.
  EXPECT_EQ(list->currentRow()->title, "Mum's birthday on Sunday");

  // The menu key opens the row's menu, which also holds its painted remind button.
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint(), Qt::NoModifier);
  // sendEvent delivers at once and leaves the event with the caller, so it may live on the stack.
  QCoreApplication::sendEvent(list, &menuKey);
  QWidget* remind = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] {
    for (auto* layer : window->findChildren<ui::Overlay*>())
      for (auto* w : layer->findChildren<QWidget*>())
        if (w->accessibleName() == l10n(screen)->remindMe() && w->isVisible()) remind = w;
    return remind != nullptr;
  }));
  QTest::keyClick(remind, Qt::Key_Escape);
}

// Enter on a row opens its note; Escape there brings the keyboard back to that row.
// Looking at a note writes nothing back: back from it, the reloaded list shows the same rows, a
// to-do due next January seen in December still with its year.
TEST_F(SelfScreenTest, BackFromANoteTheKeyboardIsOnItsRowAgain) {
  svc().forceResponse("GET", "/api/self", 200, json(space(0)));
  // A navigator in place of open(), because the test needs a way back. The root page counts as
  // one, the self screen makes two and the note three, which is what the waits on count() look
  // for.
  Navigator navigator;
  navigator.resize(460, 900);
  navigator.setRoot(new QWidget);
  Routes::install(&navigator, appRoutes());
  auto* screen = new SelfScreen;
  // Set before the screen is pushed, so that the first load already reckons with it. On 15
  // December 2019 a to-do due on 2020-01-01 is only 17 days away but falls in another year, so its
  // label has to name the year.
  SelfScreenTestPeer::setClock(screen, [] { return QDateTime(QDate(2019, 12, 15), QTime(10, 0)); });
  const auto dueLabel = [&] {
    for (const ui::ListRow& row : SelfScreenTestPeer::list(screen)->rows()->rows())
      if (row.title == "Call the bank") return row.subtitle;
    return QString();
  };
  // The lambda takes its pointers as parameters, not as captures. Parameters are copied into the
  // coroutine's frame, while captures would die with the temporary lambda at the first suspension.
  spawn([](Navigator* n, SelfScreen* page) -> QCoro::Task<> { co_await n->push(page); }(&navigator, screen));
  navigator.show();
  // A widget has the keyboard focus only in the active window, so without this the hasFocus()
  // check below could not hold.
  QApplication::setActiveWindow(&navigator);
  ASSERT_TRUE(qvtest::waitUntil([&] { return SelfScreenTestPeer::selfData(screen).has_value(); }));
  ui::RowListView* list = SelfScreenTestPeer::list(screen);
  list->setFocus(Qt::TabFocusReason);
  for (int i = 0; i < list->rows()->rowCount(); ++i)
    if (list->rows()->rows()[i].title == "A garden for the office") list->setCurrentIndex(list->rows()->index(i));
  ASSERT_TRUE(list->currentRow());
  EXPECT_EQ(dueLabel(), "due 1 Jan 2020");
  const auto firstTodo = [&] { return SelfScreenTestPeer::selfData(screen)->list(SelfKind::Todos).value(0).get(); };
  // A reload builds new items, so another address for the first to-do tells that the reload has
  // come through. The pointer is kept for comparison only, as its item may be gone by then.
  const void* shown = firstTodo();
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator.count() == 3; }));
  QTest::keyClick(navigator.currentWidget(), Qt::Key_Escape);
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator.count() == 2; }));
  EXPECT_TRUE(qvtest::waitUntil([&] { return list->hasFocus(); })) << QApplication::focusWidget();
  ASSERT_TRUE(list->currentRow());
  EXPECT_EQ(list->currentRow()->title, "A garden for the office");
  ASSERT_TRUE(qvtest::waitUntil([&] { return firstTodo() != shown; })) << "reloaded";
  EXPECT_EQ(dueLabel(), "due 1 Jan 2020");
  for (const char* method : {"POST", "PUT", "PATCH", "DELETE"})
    for (const char* path : {"/api/meetings/n1", "/api/self", "/api/tasks"})
      EXPECT_TRUE(logged(method, path).empty()) << method << " " << path;
}

TEST_F(SelfScreenTest, NothingPollsWhileTheListCannotBeSeen) {
  svc().forceResponse("GET", "/api/self", 200, json(space(2)));
  SelfScreen* screen = open();
  ASSERT_TRUE(SelfScreenTestPeer::pollTimer(screen));
  // The steps come in pairs, one that hides the list and one that shows it again, and the loop
  // depends on it: it starts from true and flips the expected state at each step. Minimised
  // expects no timer, restored expects one, and so on. A step added without its counterpart would
  // turn round what the later ones expect.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"minimised", [&] { window->showMinimized(); }},
      {"restored", [&] { window->showNormal(); }},
      {"page covered", [&] { screen->hide(); }},
      {"page back", [&] { screen->show(); }},
      {"window hidden", [&] { window->hide(); }},
      {"window shown", [&] { window->show(); }},
  };
  bool polling = true;
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    polling = !polling;
    ASSERT_TRUE(qvtest::waitUntil([&] { return bool(SelfScreenTestPeer::pollTimer(screen)) == polling; }));
    // Checked after hiding and after showing, so that going back and forth neither leaves an old
    // timer behind nor adds a second one.
    EXPECT_EQ(screen->findChildren<QTimer*>("selfPoll").size(), polling ? 1 : 0);
  }
}

TEST_F(SelfScreenTest, AFailedPinGoesBackWithAMessage) {
  svc().forceResponse("GET", "/api/self", 200, json(space(0)));
  svc().forceResponse("POST", "/api/self/pin", 500, R"({"error":"nope"})");
  SelfScreen* screen = open();
  SelfRef idea = SelfScreenTestPeer::selfData(screen)->list(SelfKind::Ideas).value(1);
  run(SelfScreenTestPeer::togglePin(screen, SelfKind::Ideas, idea));
  // The reference points to the item the screen holds, so it sees the flip being taken back.
  EXPECT_FALSE(idea->pinned);
  ASSERT_TRUE(ui::MessageBar::current(screen));
  EXPECT_EQ(ui::MessageBar::current(screen)->text(), "Could not pin — try again.");
  // The single GET is the first load from open().
  EXPECT_EQ(logged("GET", "/api/self").size(), 1u) << "no reload after a failed pin";
}

TEST_F(SelfScreenTest, AnItemWithoutAWholeIndexFailsItsOwnActionAndSendsNothing) {
  svc().forceResponse("GET", "/api/self", 200, json(space(0)));
  // The service would accept these requests, so a failure seen below can come only from the
  // screen's own check of the index, and a request that got out would show in the log.
  svc().forceResponse("*", "/api/meetings/*", 200, "{}");
  svc().forceResponse("POST", "/api/self/pin", 200, "{}");
  SelfScreen* screen = open();
  const auto texts = l10n(screen);
  const auto message = [&] {
    auto* bar = ui::MessageBar::current(screen);
    return bar ? bar->text() : QString();
  };
  // Five ways to have no whole index: missing, null, a string, a fraction and a negative number.
  for (const QJsonValue& idx : {QJsonValue(QJsonValue::Undefined), QJsonValue(QJsonValue::Null), QJsonValue("1"),
                                QJsonValue(1.5), QJsonValue(-1)}) {
    SCOPED_TRACE(idx.isUndefined() ? std::string("missing") : json::encode(idx).toStdString());
    // The second to-do of the note: done, not pinned.
    SelfRef todo = SelfScreenTestPeer::selfData(screen)->list(SelfKind::Todos).value(1);
    ASSERT_TRUE(todo);
    QJsonObject shape;
    if (!idx.isUndefined()) shape["idx"] = idx;
    // The value goes through the real parser, so the item holds what a service answer of that
    // shape would leave there. It is written into the live item. The reload after the delete
    // replaces that item, which is why every round fetches the to-do anew.
    todo->idx = qv::SelfItem::fromJson(shape).idx;

    run(SelfScreenTestPeer::toggleTodo(screen, todo));
    EXPECT_TRUE(todo->done) << "a failed flip goes back";
    run(SelfScreenTestPeer::togglePin(screen, SelfKind::Todos, todo));
    EXPECT_FALSE(todo->pinned);
    EXPECT_EQ(message(), texts->couldNotPin());
    run(SelfScreenTestPeer::deleteItem(screen, SelfKind::Todos, todo));
    EXPECT_EQ(message(), texts->couldNotDeleteTryAgain());
    // The size is 2 again only because the failed delete loads the space afresh, and the scripted
    // answer still holds both to-dos.
    EXPECT_EQ(SelfScreenTestPeer::selfData(screen)->list(SelfKind::Todos).size(), 2)
        << "the reload brings the row back";
    // Cleared so that the next round cannot take this message for its own.
    if (auto* bar = ui::MessageBar::current(screen)) bar->dismiss();
  }
  EXPECT_TRUE(logged("*", "/api/meetings/*").empty()) << "nothing is sent about another item";
  EXPECT_TRUE(logged("POST", "/api/self/pin").empty());
}

TEST_F(SelfScreenTest, TheEditDialogSendsTheTextAtSaveAndTakesNoLaterInput) {
  svc().forceResponse("GET", "/api/self", 200, json(space(0)));
  svc().forceResponse("PATCH", "/api/meetings/n2/minutes/items", 200, "{}");
  SelfScreen* screen = open();
  // The edit stays suspended while its dialog is open, so it is held in Running and the test can
  // type and press Save in the meantime.
  Running<void> editing(SelfScreenTestPeer::editItem(
      screen, SelfKind::Decisions, SelfScreenTestPeer::selfData(screen)->list(SelfKind::Decisions).value(0)));
  QPlainTextEdit* field = qvtest::layerContent<QPlainTextEdit>(window.get());
  ASSERT_TRUE(field);
  field->selectAll();
  // The space at the end is typed on purpose: the text sent below comes without it.
  QTest::keyClicks(field, "No meetings on Mondays ");
  // Presses Save but keeps the dialog alive, so that keys can still reach its field after the edit
  // has ended. The test deletes it at the end.
  ui::Dialog* dialog = qvtest::answerAndHold(window.get(), l10n(screen)->save());
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(editing.wait().ok());
  const auto sent = logged("PATCH", "/api/meetings/n2/minutes/items");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(sent[0].body)).object().value("text").toString(),
            "No meetings on Mondays");
  QTest::keyClicks(field, "and Fridays");  // the dialog is still on screen
  // Shows that the late keys did arrive in the field, while the one request had already gone out
  // without them.
  EXPECT_TRUE(field->toPlainText().endsWith("and Fridays"));
  delete dialog;
}

TEST_F(SelfScreenTest, AfterADeleteTheSameNotesItemsWaitForTheReload) {
  svc().forceResponse("GET", "/api/self", 200, json(space(0)));
  svc().forceResponse("PATCH", "/api/meetings/n2/minutes/items", 200, "{}");
  SelfScreen* screen = open();
  SelfRef decision = SelfScreenTestPeer::selfData(screen)->list(SelfKind::Decisions).value(0);
  SelfRef reminder = SelfScreenTestPeer::selfData(screen)->list(SelfKind::Reminders).value(0);
  SelfRef otherNote = SelfScreenTestPeer::selfData(screen)->list(SelfKind::Ideas).value(0);
  // Set after open(), so that it slows the reload that follows the delete and not the first load.
  // Those 600 ms are the time in which the note n2 is still unsettled.
  svc().delay("GET", "/api/self", std::chrono::milliseconds(600), 1);
  Running<void> deleting(SelfScreenTestPeer::deleteItem(screen, SelfKind::Decisions, decision));
  // Once the PATCH is in the log the delete is under way and its reload still to come. The checks
  // that follow belong to this gap.
  ASSERT_TRUE(qvtest::waitUntil([&] { return logged("PATCH", "/api/meetings/n2/minutes/items").size() == 1; }));
  EXPECT_TRUE(SelfScreenTestPeer::selfData(screen)->list(SelfKind::Decisions).isEmpty()) << "removed at once";
  svc().forceResponse("POST", "/api/self/pin", 200, "{}");
  // The reminder is from n2, like the deleted decision, so its pin sends nothing, although the
  // service has an answer ready. The idea below is from n1 and its pin goes out at once.
  run(SelfScreenTestPeer::togglePin(screen, SelfKind::Reminders, reminder));  // same note: waits
  EXPECT_TRUE(logged("POST", "/api/self/pin").empty());
  run(SelfScreenTestPeer::togglePin(screen, SelfKind::Ideas, otherNote));  // another note: goes ahead
  EXPECT_EQ(logged("POST", "/api/self/pin").size(), 1u);
  deleting.wait();
  // When the delete has ended, its reload included, no note is held back any longer.
  EXPECT_TRUE(SelfScreenTestPeer::settling(screen).isEmpty());
}

TEST_F(SelfScreenTest, ARemindAtTwentyThreeFortyForTodayAtMidnightAsksForAFutureTime) {
  svc().forceResponse("GET", "/api/self", 200, json(space(0)));
  SelfScreen* screen = open();
  // Only the time is made up; the date is the real one. Midnight of the same day then lies 23
  // hours and 40 minutes in the past, and that is what the two pickers add up to when both are
  // saved unchanged.
  SelfScreenTestPeer::setClock(screen, [] { return QDateTime(QDate::currentDate(), QTime(23, 40)); });
  Running<void> reminding(SelfScreenTestPeer::remindMe(screen, "self-n1-0"));
  for (int step = 0; step < 2; ++step) {  // the day picker (today), then the time picker (0:00)
    ASSERT_TRUE(qvtest::waitUntil([&] { return window->findChildren<ui::Dialog*>().size() == 1; }));
    for (auto* b : window->findChild<ui::Dialog*>()->findChildren<ui::Button*>())
      if (b->text() == "Save") b->click();
    // The day picker has to be gone before the next round, which would otherwise find it again and
    // press its Save a second time.
    qvtest::waitUntil([&] { return window->findChildren<ui::Dialog*>().isEmpty(); }, 2000);
  }
  reminding.wait();
  ASSERT_TRUE(ui::MessageBar::current(screen));
  EXPECT_EQ(ui::MessageBar::current(screen)->text(), "Pick a time in the future.");
}

TEST_F(SelfScreenTest, DailyPromptPreferences) {
  // First use: off at 21:00.
  EXPECT_FALSE(prefs::selfPromptOn.get());
  EXPECT_EQ(prefs::selfPromptHour.get(), 21);
  EXPECT_EQ(prefs::selfPromptMin.get(), 0);
  // The notification service comes first; what it could not apply is not stored, so that the
  // switch always says what the reminders file holds.
  EXPECT_TRUE(run(applySelfPrompt(Notifications::system(), false, QTime(7, 30))).error);
  // The call asked for off at 7:30 and failed, so the hour and minute below still read 21 and 0.
  EXPECT_FALSE(prefs::selfPromptOn.get());
  EXPECT_EQ(prefs::selfPromptHour.get(), 21);
  EXPECT_EQ(prefs::selfPromptMin.get(), 0);
  // The start-up re-assertion swallows the service's failure.
  prefs::selfPromptOn.set(true);
  EXPECT_TRUE(run(reassertDailyPrompt(Notifications::system())).ok());
  // Put back to off, because the sheet opened below has to start with its switch off.
  prefs::selfPromptOn.set(false);

  // The sheet: the switch off, the time row disabled; a refused switch stores nothing and stays off.
  svc().forceResponse("GET", "/api/self", 200, json(space(0)));
  SelfScreen* screen = open();
  Running<void> sheet(openSelfPromptSheet(screen));
  ASSERT_TRUE(qvtest::waitUntil([&] { return window->findChild<ui::Switch*>() != nullptr; }));
  auto* toggle = window->findChild<ui::Switch*>();
  EXPECT_FALSE(toggle->isChecked());
  toggle->click();
  // Right after the click an unchecked switch could also mean that nothing has happened yet. The
  // message marks the end of the refused attempt, and only then does the state of the switch tell
  // something.
  qvtest::waitUntil([&] { return ui::MessageBar::current(screen) != nullptr; });  // the attempt has ended
  qvtest::runQueued();
  EXPECT_FALSE(toggle->isChecked());
  EXPECT_FALSE(prefs::selfPromptOn.get());
  ASSERT_TRUE(qvtest::waitUntil([&] { return ui::MessageBar::current(screen) != nullptr; }));
  EXPECT_EQ(ui::MessageBar::current(screen)->text(),
            "The reminder was not set: no notification service answers on this computer.")
      << "says what failed";
  qvtest::renderToPng(window.get(), "self_prompt_sheet");
}

// The daily prompt goes to the notifications of the screen's window: its start re-asserts it there,
// and the sheet's switch asks them for the permission, sets the prompt at its time and takes it
// away again.
TEST_F(SelfScreenTest, TheDailyPromptGoesToTheNotificationsOfItsWindow) {
  qvtest::ContextNotifications notifications;
  AppContext context = AppContext::shipped();
  context.notifications = &notifications;
  // Replaces the context that SetUp installed on the same window. It has to happen before open(),
  // because the screen turns to the notifications as soon as it starts.
  AppContext::install(appWindow.get(), context);
  svc().forceResponse("GET", "/api/self", 200, json(space(0)));
  SelfScreen* screen = open();
  ASSERT_TRUE(qvtest::waitUntil([&] { return !notifications.calls.isEmpty(); }));
  // With the prompt off the start only asks what is scheduled. Nothing is waiting, so no cancel
  // follows.
  EXPECT_EQ(notifications.calls, QStringList{"scheduled"}) << "off: a waiting prompt would be taken away";

  notifications.calls.clear();
  Running<void> sheet(openSelfPromptSheet(screen));
  ASSERT_TRUE(qvtest::waitUntil([&] { return window->findChild<ui::Switch*>() != nullptr; }));
  auto* toggle = window->findChild<ui::Switch*>();
  toggle->click();
  // Waits for the stored preference, which is written after the notifications have done their
  // part. The second click therefore meets a finished first one.
  ASSERT_TRUE(qvtest::waitUntil([&] { return prefs::selfPromptOn.get(); }));
  toggle->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return !prefs::selfPromptOn.get(); }));
  // Switching on asks for the permission before it schedules, at the default time of 21:00.
  // Switching off cancels by the prompt's id and asks for nothing.
  EXPECT_EQ(notifications.calls, (QStringList{"ensurePermission", "scheduleDaily 21:00", "cancel self_daily"}));
  // The sheet's coroutine lasts as long as the sheet, so it is dismissed before the wait for its
  // end.
  for (auto* layer : window->findChildren<ui::BottomSheet*>()) layer->dismiss();
  EXPECT_TRUE(sheet.wait().ok());
}

// A first load that fails shows its words alone: no ring keeps turning beside them. A pull brings
// the space once the service answers.
TEST_F(SelfScreenTest, AFailedFirstLoadStopsTheRingAndAPullRetries) {
  svc().forceResponse("GET", "/api/self", 500, "{}");
  // A ring without a value is one that turns without end. The class names of the parents are
  // returned in place of a count, so that a failed check prints where the ring sits.
  const auto turning = [](QWidget* screen) {
    QStringList rings;
    for (auto* ring : screen->findChildren<ui::ProgressRing*>())
      if (ring->isVisible() && !ring->value()) rings << ring->parentWidget()->metaObject()->className();
    return rings;
  };
  qvtest::renderVariants(
      "self_self_load_failed", [] { return new SelfScreen; },
      [](QWidget* w) { return bool(qvtest::shows(w, l10n(w)->selfCouldNotLoadPull())); },
      [&](QWidget* w) { EXPECT_EQ(turning(w), QStringList()); });

  // Built by hand and not with open(), which waits for data that a failed load never brings.
  window = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(window.get());
  auto* screen = new SelfScreen;
  column->addWidget(screen);
  window->resize(460, 900);
  window->show();
  ASSERT_TRUE(qvtest::waitUntil([&] { return bool(qvtest::shows(screen, l10n(screen)->selfCouldNotLoadPull())); }));
  EXPECT_EQ(turning(screen), QStringList());
  // The failing answer has to be dropped first, so that the pull meets the new one.
  svc().clearScripts();
  svc().forceResponse("GET", "/api/self", 200, json(space(0)));
  auto* area = screen->findChild<ui::RefreshArea*>();
  ASSERT_TRUE(area);
  Running<void> pulling(area->refresh());
  ASSERT_TRUE(pulling.wait().ok());
  EXPECT_TRUE(SelfScreenTestPeer::selfData(screen).has_value());
}

// An empty space (no notes yet) loads again on F5 and on a pull, as the list does.
TEST_F(SelfScreenTest, AnEmptySpaceLoadsAgainOnF5AndAPull) {
  svc().forceResponse("GET", "/api/self", 200, R"({"processing":0})");
  SelfScreen* screen = open();
  ASSERT_TRUE(qvtest::shows(screen, l10n(screen)->selfEmptyBody()));
  // The label itself is needed, not just the knowledge that its text is shown: containing() starts
  // from a widget to find the area around it.
  QLabel* empty = nullptr;
  for (QLabel* label : screen->findChildren<QLabel*>())
    if (label->text() == l10n(screen)->selfEmptyBody()) empty = label;
  const size_t loads = logged("GET", "/api/self").size();
  QTest::keyClick(window.get(), Qt::Key_F5);
  ASSERT_TRUE(qvtest::waitUntil([&] { return logged("GET", "/api/self").size() == loads + 1; }));
  ui::RefreshArea* area = ui::RefreshArea::containing(empty);
  ASSERT_TRUE(area) << "the empty space lies in a refreshable area";
  // The reload from F5 has to be over before the next part, so that the pull starts a load of its
  // own and gets the new answer.
  ASSERT_TRUE(qvtest::waitUntil([&] { return !area->isRefreshing(); }));

  // Notes came meanwhile: the pull shows them.
  svc().clearScripts();
  svc().forceResponse("GET", "/api/self", 200, json(space(0)));
  ASSERT_TRUE(run(area->refresh()).ok());
  EXPECT_TRUE(qvtest::shows(screen, "Call the bank"));
  EXPECT_FALSE(qvtest::shows(screen, l10n(screen)->selfEmptyBody()));
}

// A reload the user asks for (F5, a pull) that fails over items on screen says so and keeps them;
// the screen's own reloads fail quietly.
TEST_F(SelfScreenTest, AFailedF5OverItemsSaysSoAndKeepsThem) {
  svc().forceResponse("GET", "/api/self", 200, json(space(0)), 1);
  SelfScreen* screen = open();
  ASSERT_TRUE(qvtest::shows(screen, "Call the bank"));
  const auto message = [&] {
    ui::MessageBar* bar = ui::MessageBar::current(screen);
    return bar ? bar->text() : QString();
  };
  svc().forceResponse("GET", "/api/self", 500, "{}");
  // The same load that the poll runs. It fails too, but with items on screen it leaves no message.
  run(SelfScreenTestPeer::load(screen));
  EXPECT_EQ(message(), QString()) << "a reload the user did not ask for";

  const size_t loads = logged("GET", "/api/self").size();
  SelfScreenTestPeer::list(screen)->setFocus();
  QTest::keyClick(SelfScreenTestPeer::list(screen), Qt::Key_F5);
  ASSERT_TRUE(qvtest::waitUntil([&] { return logged("GET", "/api/self").size() == loads + 1; }));
  // The request is logged before its answer has been handled, so the message needs a wait of its
  // own.
  EXPECT_TRUE(qvtest::waitUntil([&] { return message() == l10n(screen)->couldNotLoadSelf(); })) << message().toStdString();
  EXPECT_TRUE(qvtest::shows(screen, "Call the bank")) << "the items stay";
  // These words belong to a first load that fails with nothing to show, and must not appear over
  // items.
  EXPECT_FALSE(qvtest::shows(screen, l10n(screen)->selfCouldNotLoadPull()));
}

TEST_F(SelfScreenTest, Renderings) {
  // One note in the works, so that the pictures also show the space as it looks while it polls.
  svc().forceResponse("GET", "/api/self", 200, json(space(1)));
  qvtest::renderVariants(
      "self_self_space", [] { return new SelfScreen; },
      [](QWidget* w) { return SelfScreenTestPeer::selfData(static_cast<SelfScreen*>(w)).has_value(); },
      [](QWidget* w) {
        EXPECT_TRUE(qvtest::shows(w, "Call the bank"));
        EXPECT_FALSE(qvtest::shows(w, l10n(w)->selfEmptyBody()));
      });
  // Items written in Arabic, among English ones: each reads in its own direction.
  svc().clearScripts();
  // Only the ideas and the talks are replaced. The to-dos, the reminder and the decision stay in
  // English, so both directions meet on one page.
  QJsonObject mixed = space(0);
  mixed["ideas"] = QJsonArray{QJsonObject{{"meeting_id", "n1"}, {"idx", 0}, {"text", "حديقة للمكتب قبل الصيف."}},
                              QJsonObject{{"meeting_id", "n2"}, {"idx", 1}, {"text", "Plants for the office."}}};
  mixed["talks"] = QJsonArray{QJsonObject{{"id", "n1"},
                                          {"title", "نزهة الصباح"},
                                          {"started_at", "2026-03-02T07:30:00Z"},
                                          {"summary", "مهمات وبعض الأفكار للمكتب"}}};
  svc().forceResponse("GET", "/api/self", 200, json(mixed));
  qvtest::renderVariants(
      "self_self_space_mixed", [] { return new SelfScreen; },
      [](QWidget* w) { return SelfScreenTestPeer::selfData(static_cast<SelfScreen*>(w)).has_value(); },
      [](QWidget* w) { EXPECT_TRUE(qvtest::shows(w, "Plants for the office.")); });
  svc().clearScripts();
  svc().forceResponse("GET", "/api/self", 200, R"({"processing":0})");
  qvtest::renderVariants(
      "self_self_empty", [] { return new SelfScreen; },
      [](QWidget* w) { return SelfScreenTestPeer::selfData(static_cast<SelfScreen*>(w)).has_value(); },
      [](QWidget* w) { EXPECT_TRUE(qvtest::shows(w, l10n(w)->selfEmptyBody())); });
}

}  // namespace
