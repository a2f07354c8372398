/*
 * Drives the teams list, a team's page and the view of a shared meeting in real windows, against a
 * test service whose replies are scripted. A typical test forces the replies, shows a page, waits
 * until its state is loaded, starts an action through a test peer and then checks the message bar,
 * the logged requests or the keyboard focus. Replies must be in place before the page is shown,
 * because a page loads by itself. The fixture holds a single page window, so showing another page
 * ends the one before. Actions that wait for a dialog run as a held task, while the test answers
 * the dialog from outside.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/teams/teams_model.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"
#include "platform/share.h"
#include "tests/support/api_fixture.h"
#include "tests/support/held_server.h"
#include "tests/support/recording_share.h"
#include "tests/support/screen_variants.h"
#include "tests/support/share_chooser_probe.h"
#include "tests/support/window_probe.h"
#include "tests/teams/team_detail_screen_test_peer.h"
#include "tests/teams/team_meeting_screen_test_peer.h"
#include "tests/teams/teams_screen_test_peer.h"
#include "ui/kit.h"
#include "ui/row_list_view.h"
#include "ui/tap_button.h"

using apitest::ApiFixture;
using apitest::run;
using apitest::Running;
using DetailPeer = TeamDetailScreenTestPeer;
using MeetingPeer = TeamMeetingScreenTestPeer;
using ListPeer = TeamsScreenTestPeer;

namespace {

class TeamsScreenTest : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    registerDevice();
    // The application's context on a window of its own, as the app has it: a page finds it also
    // while it is made, before it is placed in its window.
    AppContext::install(&appWindow, AppContext::shipped());
  }
  // `page` inside a shown window of its own.
  template <typename T>
  T* show(T* page) {
    // Replacing the window deletes the previous one together with its page, so a pointer returned
    // by an earlier call must not be used after this one.
    window = std::make_unique<QWidget>();
    Routes::install(window.get(), appRoutes());
    auto* column = new QVBoxLayout(window.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);
    window->resize(460, 900);
    window->show();
    return page;
  }
  // The dialog that is open now (one that is closing may still be fading out).
  ui::Dialog* openDialog() {
    for (auto* dialog : window->findChildren<ui::Dialog*>())
      if (dialog->isOpen()) return dialog;
    return nullptr;
  }
  // Types into the open prompt and presses its button.
  void answerPrompt(const QString& text, const QString& button) {
    // ASSERT_TRUE leaves this helper only, not the test that called it, so the caller goes on
    // after a failure here and has to notice by its own checks that nothing was sent.
    ASSERT_TRUE(qvtest::waitUntil([&] { return openDialog() != nullptr; }));
    auto* dialog = openDialog();
    dialog->findChild<ui::TextField*>()->setText(text);
    pressButton(dialog, button);
  }
  // Clicks every button with this text and says nothing when there is none. The loop goes on after
  // a click, so the dialog and its buttons must outlive the click; closing may only delete them
  // later.
  void pressButton(ui::Dialog* dialog, const QString& button) {
    for (auto* b : dialog->findChildren<ui::Button*>())
      if (b->text() == button) b->click();
  }
  // Members are destroyed in reverse order: the page's window goes first, while the window that
  // carries the context still exists.
  QWidget appWindow;
  std::unique_ptr<QWidget> window;
};

// A meeting with one action item whose source words stand in segment 12 of 30. The many fillers
// make the transcript longer than its list, so bringing row 12 to the top needs real scrolling,
// and "S2" maps to "Dana" to exercise the speaker names.
QJsonObject teamMeeting() {
  QJsonArray segments;
  for (int i = 0; i < 30; ++i)
    segments.append(QJsonObject{{"speaker", "S1"}, {"text", QString("We talked about item %1 for a while.").arg(i)}});
  segments[12] = QJsonObject{{"speaker", "S2"}, {"text", "OK, I will send the budget on Friday."}};
  return {{"title", "Budget sync"},
          {"speaker_names", QJsonObject{{"S2", "Dana"}}},
          {"transcript_json", QJsonObject{{"segments", segments}}},
          {"summary_json",
           QJsonObject{{"summary", "We agreed the budget."},
                       {"key_points", QJsonArray{"Budget is tight"}},
                       {"action_items", QJsonArray{QJsonObject{{"task", "Send budget"},
                                                               {"owner", "S2"},
                                                               {"due", "Friday"},
                                                               {"source", "send the budget on Friday"}}}}}}};
}

std::string json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

TEST_F(TeamsScreenTest, ThePromptAnswersTheTextAtItsButtonAndTakesNoLaterInput) {
  auto* screen = show(new TeamsScreen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ListPeer::teams(screen).has_value(); }));
  // The prompt is started on its own, without the join that normally follows, so its answer can be
  // read directly. It stays pending until the dialog is answered.
  Running<std::optional<QString>> prompt(ListPeer::promptText(screen, "Join", "Code", "Join a team", true));
  ASSERT_TRUE(qvtest::waitUntil([&] { return openDialog() != nullptr; }));
  QLineEdit* line = openDialog()->findChild<ui::TextField*>()->lineEdit();
  EXPECT_EQ(line->accessibleName(), "Join a team");  // a screen reader reaches the edit, named by the dialog
  QTest::keyClicks(line, "ab12");
  // Answers through the button but keeps the dialog alive on screen, which leaves a moment in
  // which a user could still type. The test deletes the dialog itself at the end.
  ui::Dialog* dialog = qvtest::answerAndHold(window.get(), "Join");
  ASSERT_TRUE(dialog);
  ASSERT_TRUE(prompt.wait().ok());
  // The answer is the text as it was when the button was pressed.
  EXPECT_EQ(*prompt.wait().value, std::optional<QString>("ab12"));
  QTest::keyClicks(line, "cd");  // the prompt is still on screen
  // The edit still takes the keys, so its text grows to "ab12cd", while the answer above was
  // already fixed as "ab12".
  EXPECT_EQ(line->text(), "ab12cd");
  delete dialog;
}

TEST_F(TeamsScreenTest, EnterInThePromptAnswersAsItsButtonDoes) {
  auto* screen = show(new TeamsScreen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ListPeer::teams(screen).has_value(); }));
  Running<std::optional<QString>> prompt(ListPeer::promptText(screen, "Create", "Name", "New team", false));
  ASSERT_TRUE(qvtest::waitUntil([&] { return openDialog() != nullptr; }));
  QLineEdit* line = openDialog()->findChild<ui::TextField*>()->lineEdit();
  // The outer spaces are typed on purpose: the answer comes back trimmed, as "Core".
  QTest::keyClicks(line, " Core ");
  QTest::keyClick(line, Qt::Key_Return);
  ASSERT_TRUE(prompt.wait().ok());
  EXPECT_EQ(*prompt.wait().value, std::optional<QString>("Core"));
}

TEST_F(TeamsScreenTest, AJoinFailureShowsTheServicesOwnText) {
  auto* screen = show(new TeamsScreen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ListPeer::teams(screen).has_value(); }));
  // The list is loaded before this reply is scripted, so the failure concerns the join request
  // alone.
  svc().forceResponse("POST", "/api/teams/join", 404, R"({"error":"No team has that code."})");
  Running<void> joining(ListPeer::join(screen));
  // Waits for the dialog that the running join opens. The code is typed with spaces around it and
  // must reach the service as "abc123".
  answerPrompt("  abc123 ", "Join");
  joining.wait();
  const auto sent = logged("POST", "/api/teams/join");
  // The size is asserted before the first element is read, since a join that sent nothing would
  // leave the log empty.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(sent[0].body)).object().value("code"), "abc123");
  ASSERT_TRUE(ui::MessageBar::current(screen));
  EXPECT_EQ(ui::MessageBar::current(screen)->text(), "No team has that code.");
}

TEST_F(TeamsScreenTest, CreatingReloadsTheListBeforeOpeningTheTeam) {
  auto* screen = show(new TeamsScreen);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ListPeer::teams(screen).has_value(); }));
  QStringList namesWhenOpened;
  QString opened;
  // Takes the place of opening the real page. It records the names in the list at the moment of
  // opening, so a team opened before the reload finished would leave the record empty; returning
  // at once stands for the page being closed again.
  ListPeer::openTeam(screen) = [&](Navigator*, QString id) -> QCoro::Task<> {
    opened = id;
    for (const qv::Team& t : *ListPeer::teams(screen)) namesWhenOpened << t.name.value_or(QString());
    co_return;
  };
  Running<void> creating(ListPeer::create(screen));
  answerPrompt("Veltrane Sales", "Create");
  creating.wait();
  ASSERT_TRUE(creating.wait().finished);
  EXPECT_FALSE(opened.isEmpty());
  EXPECT_EQ(namesWhenOpened, QStringList{"Veltrane Sales"});
  EXPECT_EQ(logged("GET", "/api/teams").size(), 3u) << "first load, before opening, after the page closed";

  // A blank name sends nothing.
  Running<void> blank(ListPeer::create(screen));
  // Three spaces trim to nothing, so the dialog is answered but no team is created. The count of 1
  // below is the request of the first creation.
  answerPrompt("   ", "Create");
  blank.wait();
  ASSERT_TRUE(blank.wait().finished);
  EXPECT_EQ(logged("POST", "/api/teams").size(), 1u);
}

// Back from a team's page, the keyboard is on that team's card again, and stays there when the list
// is rebuilt by the reload.
TEST_F(TeamsScreenTest, TheKeyboardComesBackToTheTeamItOpened) {
  // Two teams are needed: with a single card, focus that landed on the wrong card could not be
  // told from focus that came back.
  ASSERT_TRUE(run(api().teams().createTeam("Alpha")).ok());
  ASSERT_TRUE(run(api().teams().createTeam("Beta")).ok());
  auto* screen = show(new TeamsScreen);
  // A widget reports focus only while its window is the active one, so the focus checks below
  // depend on this.
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(qvtest::waitUntil([&] { return ListPeer::teams(screen) && ListPeer::teams(screen)->size() == 2; }));
  // Looks the card up by name every time, because a reload deletes the cards and makes new ones.
  // It gives null while no such card exists, so the last wait tests for that before asking for
  // focus.
  const auto card = [&](const QString& name) -> ui::Card* {
    for (auto* c : ListPeer::cardList(screen)->findChildren<ui::Card*>())
      if (c->accessibleName() == name) return c;
    return nullptr;
  };
  card("Beta")->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(qvtest::waitUntil([&] { return card("Beta")->hasFocus(); }));
  // Becomes null when this card is deleted, which is how the test knows that the list was really
  // rebuilt and the focus not merely left where it was.
  const QPointer<ui::Card> before = card("Beta");
  QString opened;
  // Moves the focus away as an opened page would, then returns at once as if that page had closed.
  // Without the move, the card would keep the keyboard and the test would prove nothing.
  ListPeer::openTeam(screen) = [&](Navigator*, QString id) -> QCoro::Task<> {
    opened = id;
    ListPeer::newTeamButton(screen)->setFocus(Qt::OtherFocusReason);  // the page took the keyboard
    co_return;
  };
  // Counted before the key press, so that the wait below looks for exactly one further load.
  const size_t loads = logged("GET", "/api/teams").size();
  QTest::keyClick(card("Beta"), Qt::Key_Return);
  ASSERT_TRUE(qvtest::waitUntil([&] { return logged("GET", "/api/teams").size() == loads + 1 && !before; }))
      << "the list reloads and its cards are made anew";
  EXPECT_FALSE(opened.isEmpty());
  EXPECT_TRUE(qvtest::waitUntil([&] { return card("Beta") && card("Beta")->hasFocus(); }))
      << QApplication::focusWidget();
}

TEST_F(TeamsScreenTest, OwnerAndMemberMenusAndDeleting) {
  // The team is created through the service by the same user, which makes the page that of an
  // owner.
  const QString id = run(Api::instance().teams().createTeam("Core")).value.value().id;
  auto* page = show(new TeamDetailScreen(id));
  ASSERT_TRUE(qvtest::waitUntil([&] { return DetailPeer::team(page) && DetailPeer::tasks(page); }));
  // The menu has one entry, and its words depend on the user's part in the team: an owner can
  // delete it, a member can leave it.
  ASSERT_EQ(DetailPeer::appBar(page)->menu()->actions().size(), 1);
  EXPECT_EQ(DetailPeer::appBar(page)->menu()->actions()[0]->text(), "Delete team");

  // Any failure but "already gone" is shown and the page stays.
  svc().forceResponse("DELETE", "/api/teams/" + id.toStdString(), 500, R"({"error":"Try later."})", 1);
  bool finished = false;
  // The page asks to be closed through this signal, so the flag tells a page that stays from one
  // that is done.
  QObject::connect(page, &Page::closed, [&] { finished = true; });
  // The task waits for the confirmation, so the dialog is answered while it runs and only then is
  // its end awaited.
  Running<void> failing(DetailPeer::leaveOrDelete(page));
  ASSERT_TRUE(qvtest::waitUntil([&] { return openDialog() != nullptr; }));
  pressButton(openDialog(), "Delete");
  failing.wait();
  EXPECT_FALSE(finished);
  ASSERT_TRUE(ui::MessageBar::current(page));
  EXPECT_EQ(ui::MessageBar::current(page)->text(), "Try later.");

  // A 404 means that the team no longer exists, which is what the user wanted, so it counts as
  // success and the page closes.
  svc().forceResponse("DELETE", "/api/teams/" + id.toStdString(), 404, R"({"error":"gone"})", 1);
  Running<void> gone(DetailPeer::leaveOrDelete(page));
  ASSERT_TRUE(qvtest::waitUntil([&] { return openDialog() != nullptr; }));
  pressButton(openDialog(), "Delete");
  gone.wait();
  EXPECT_TRUE(finished);

  // The same page for a user who does not own the team. Showing it deletes the owner's page, which
  // must not be touched from here on.
  svc().forceResponse("GET", "/api/teams/t9", 200,
                      R"({"name":"Guests","is_owner":false,"members":[{"name":"Ann","role":"owner"}]})");
  svc().forceResponse("GET", "/api/teams/t9/tasks", 200, R"({"tasks":[]})");
  auto* member = show(new TeamDetailScreen("t9"));
  ASSERT_TRUE(qvtest::waitUntil([&] { return DetailPeer::team(member).has_value(); }));
  EXPECT_EQ(DetailPeer::appBar(member)->menu()->actions()[0]->text(), "Leave team");
}

// Taking a meeting off the team: a refusal or a lost connection says so and the meeting stays
// listed.
TEST_F(TeamsScreenTest, AMeetingThatCannotBeTakenOffStaysListedAndSaysWhy) {
  const std::string team = R"({"name":"Core","is_owner":true,"members":[{"name":"Ann","role":"owner"}],)"
                           R"("meetings":[{"meeting_id":"m1","title":"Budget sync"}]})";
  // Clears the scripts and puts back the two replies that a load needs. It runs before each page
  // and after each failure, so the reply scripted for one failed removal cannot answer the next.
  const auto serveTeam = [&] {
    svc().clearScripts();
    svc().forceResponse("GET", "/api/teams/t9", 200, team);
    svc().forceResponse("GET", "/api/teams/t9/tasks", 200, R"({"tasks":[]})");
  };
  // The client's own words come in the computer's language.
  const struct {
    // Each row pairs a reply with the text expected in the bar: the service's own words when the
    // body has an error, the client's general words for an empty object, and the network message
    // when no reply comes at all.
    int status;  // 0: the connection drops
    std::string body;
    QString shown;
  } failures[] = {{403, R"({"error":"Only the owner can remove it."})", "Only the owner can remove it."},
                  {500, "{}", systemL10n()->couldNotRemoveTryAgain()},
                  {0, "", systemL10n()->networkError()}};
  // The whole series runs again for every look, each time with a page of its own, so no message
  // from an earlier look can satisfy a check.
  qvtest::inEveryLook([&](const qvtest::Look& look) {
    serveTeam();
    auto* page = show(new TeamDetailScreen("t9"));
    window->resize(look.size);
    ASSERT_TRUE(qvtest::waitUntil([&] { return DetailPeer::team(page).has_value(); }));
    for (const auto& failure : failures) {
      SCOPED_TRACE(failure.status);
      if (failure.status)
        svc().forceResponse("DELETE", "/api/teams/t9/meetings/m1", failure.status, failure.body, 1);
      else
        svc().drop("DELETE", "/api/teams/t9/meetings/m1", -1);
      Running<void> removing(DetailPeer::removeMeeting(page, "m1"));
      // The task ends without an error even though the request failed: the failure is handled on
      // the page and shows only in the message bar.
      ASSERT_TRUE(removing.wait().ok());
      ASSERT_TRUE(ui::MessageBar::current(page));
      EXPECT_EQ(ui::MessageBar::current(page)->text(), failure.shown);
      EXPECT_TRUE(DetailPeer::meetingList(page)->rows()->rowOf("m1") >= 0);
      // One picture for each look is enough, since the other failures differ only in their words.
      if (failure.status == 403)
        qvtest::renderToPng(window.get(), QStringLiteral("teams_team_remove_refused") + look.suffix, look.size);
      serveTeam();
    }
  });
}

// Sharing a meeting to the team offers the finished meetings only; the chosen one is sent, the team
// loaded again, and then it says so; a refusal says the service's reason and loads nothing; no
// finished meeting, or none loaded, says that without a sheet; a dismissed sheet sends nothing.
TEST_F(TeamsScreenTest, SharingAMeetingOffersTheFinishedOnesAndSaysHowItWent) {
  // Two finished meetings around one that is still being processed, so the filter is seen to skip
  // the middle one and keep both of its neighbours.
  const std::string meetings =
      R"({"meetings":[{"id":"m1","status":"ready","title":"Budget sync","started_at":"2026-03-02T10:00:00Z"},)"
      R"({"id":"m2","status":"processing","title":"Standup"},)"
      R"({"id":"m3","status":"ready","title":"Retro","started_at":"2026-03-03T10:00:00Z"}]})";
  const auto t = systemL10n();
  // Each row is one full run. In "refused", for example, the user picks "Budget sync", m1 is sent,
  // the service answers 403, the team is loaded 0 more times and the bar shows the service's
  // reason.
  const struct {
    const char* name;
    int listStatus;
    std::string listed;
    int shareStatus;
    QString pick;  // empty: the sheet is dismissed, or none opens
    bool sheet;
    QString sent;  // the meeting id sent, empty for none
    int reloads;
    QString said;  // empty: no message
  } cases[] = {
      {"shared", 200, meetings, 200, "Retro", true, "m3", 1, t->sharedToTeam()},
      {"refused", 200, meetings, 403, "Budget sync", true, "m1", 0, "Only members can share."},
      {"dismissed", 200, meetings, 200, "", true, "", 0, ""},
      {"none finished", 200, R"({"meetings":[{"id":"m2","status":"processing","title":"Standup"}]})", 200, "", false,
       "", 0, t->noFinishedMeetingsToShare()},
      {"not loaded", 500, "{}", 200, "", false, "", 0, t->couldNotLoadMeetings()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both the scripts and the request log start empty for each case; otherwise the posts of an
    // earlier case would be counted in this one.
    svc().clearScripts();
    svc().clearRequests();
    svc().forceResponse("GET", "/api/teams/t9", 200,
                        R"({"name":"Core","is_owner":true,"members":[{"name":"Ann","role":"owner"}]})");
    svc().forceResponse("GET", "/api/teams/t9/tasks", 200, R"({"tasks":[]})");
    svc().forceResponse("GET", "/api/meetings", c.listStatus, c.listed);
    svc().forceResponse("POST", "/api/teams/t9/meetings", c.shareStatus,
                        c.shareStatus == 200 ? std::string("{}") : R"({"error":"Only members can share."})");
    auto* page = show(new TeamDetailScreen("t9"));
    ASSERT_TRUE(qvtest::waitUntil([&] { return DetailPeer::team(page).has_value(); }));
    // The tasks are awaited as well as the team, so the page's first load is over before its
    // requests are counted as the baseline.
    ASSERT_TRUE(qvtest::waitUntil([&] { return DetailPeer::tasks(page).has_value(); }));
    const size_t loads = logged("GET", "/api/teams/t9").size();

    Running<void> sharing(DetailPeer::shareMeeting(page));
    if (c.sheet) {
      ui::Overlay* layer = nullptr;
      ASSERT_TRUE(qvtest::waitUntil([&] {
        // The sheet opens some time after the task starts, so the search is repeated until an open
        // layer is found; closed ones are passed over.
        for (auto* o : window->findChildren<ui::Overlay*>())
          if (o->isOpen()) layer = o;
        return layer != nullptr;
      }));
      // The rows are read and clicked only once the sheet has come to rest.
      ASSERT_TRUE(qvtest::waitForAnimations());
      QStringList offered;
      ui::TapButton* chosen = nullptr;
      // Collects the names of all tap buttons in the sheet. The checks ask only whether a name is
      // among them, so other buttons in the sheet do no harm.
      for (ui::TapButton* row : layer->findChildren<ui::TapButton*>()) {
        offered << row->accessibleName();
        if (row->accessibleName() == c.pick) chosen = row;
      }
      EXPECT_TRUE(offered.contains("Budget sync") && offered.contains("Retro")) << offered.join(", ").toStdString();
      EXPECT_FALSE(offered.contains("Standup")) << "a meeting still being processed is not offered";
      if (c.pick.isEmpty()) {
        // The key goes to the widget that has the keyboard, as a real key press would, and to the
        // sheet itself when nothing has it.
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : layer;
        QTest::keyClick(keys, Qt::Key_Escape);
      } else {
        ASSERT_TRUE(chosen);
        QTest::mouseClick(chosen, Qt::LeftButton);
      }
    }
    ASSERT_TRUE(sharing.wait().ok());
    const auto posts = logged("POST", "/api/teams/t9/meetings");
    if (c.sent.isEmpty()) {
      EXPECT_TRUE(posts.empty());
    } else {
      // Asserted before the first request is read. The body must then equal the expected object
      // whole, so an additional field would fail too.
      ASSERT_EQ(posts.size(), 1u);
      EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(posts[0].body)).object(),
                (QJsonObject{{"meeting_id", c.sent}}));
    }
    // Only a successful share adds a load. The refused, dismissed and empty cases must leave the
    // count where it was.
    EXPECT_EQ(logged("GET", "/api/teams/t9").size(), loads + size_t(c.reloads));
    ui::MessageBar* bar = ui::MessageBar::current(page);
    // No bar counts as an empty text, so the dismissed case also checks that no message appeared.
    EXPECT_EQ(bar ? bar->text() : QString(), c.said);
  }
}

// A team's page opens on its tabs; back from a shared meeting opened with Enter, the keyboard is on
// the meeting's row again.
TEST_F(TeamsScreenTest, TheKeyboardStartsOnTheTabsAndComesBackToTheMeetingItOpened) {
  svc().forceResponse("GET", "/api/teams/t9", 200,
                      R"({"name":"Core","is_owner":true,"join_code":"K7Q2ZP",)"
                      R"("members":[{"name":"Ann","role":"owner"}],)"
                      R"("meetings":[{"meeting_id":"m1","title":"Budget sync"},)"
                      R"({"meeting_id":"m2","title":"Hiring loop"}]})");
  svc().forceResponse("GET", "/api/teams/t9/tasks", 200, R"({"tasks":[]})");
  auto* page = new TeamDetailScreen("t9");
  show(page);
  QApplication::setActiveWindow(window.get());
  // The keyboard is given to the page before its data has arrived; the page has to pass it on to
  // the tabs once they can take it.
  page->setFocus(Qt::OtherFocusReason);  // as a navigator gives a new page the keyboard
  ASSERT_TRUE(qvtest::waitUntil([&] { return DetailPeer::team(page).has_value(); }));
  EXPECT_TRUE(qvtest::waitUntil([&] { return DetailPeer::tabs(page)->bar()->hasFocus(); }))
      << QApplication::focusWidget();

  ui::RowListView* list = DetailPeer::meetingList(page);
  list->setFocus(Qt::TabFocusReason);
  // Makes the second row current. A list that fell back to its first row after the return would
  // show m1 and fail the last check.
  list->setCurrentIndex(list->rows()->index(list->rows()->rowOf("m2")));
  QString opened;
  // Records which meeting was asked for and takes the keyboard away, then returns as if the
  // meeting's page had closed at once.
  DetailPeer::openMeeting(page) = [&](Navigator*, QString, QString meeting,
                                      std::optional<TeamTaskFocus>) -> QCoro::Task<> {
    opened = meeting;
    DetailPeer::tabs(page)->bar()->setFocus(Qt::OtherFocusReason);  // the meeting's page took the keyboard
    co_return;
  };
  QTest::keyClick(list, Qt::Key_Return);
  ASSERT_TRUE(qvtest::waitUntil([&] { return opened == "m2"; }));
  EXPECT_TRUE(qvtest::waitUntil([&] { return list->hasFocus(); })) << QApplication::focusWidget();
  ASSERT_TRUE(list->currentRow());
  EXPECT_EQ(list->currentRow()->key, "m2");
}

// After every load the app bar's buttons come first in the Tab order, before the tabs; the owner's
// badge reads as a text, not as a box to tick.
TEST_F(TeamsScreenTest, TheBarComesFirstInTheTabOrderAndTheOwnerBadgeIsAText) {
  svc().forceResponse("GET", "/api/teams/t9", 200,
                      R"({"name":"Core","is_owner":true,"members":[{"name":"Ann","role":"owner"}]})");
  svc().forceResponse("GET", "/api/teams/t9/tasks", 200, R"({"tasks":[]})");
  auto* page = show(new TeamDetailScreen("t9"));
  ASSERT_TRUE(qvtest::waitUntil([&] { return DetailPeer::team(page) && DetailPeer::tasks(page); }));
  // A reload that changes nothing among the members.
  DetailPeer::show(page, *DetailPeer::team(page), *DetailPeer::tasks(page));
  QWidget* share = nullptr;
  // Waits for a visible button with this name, because the bar may also hold one that is hidden at
  // this width.
  ASSERT_TRUE(qvtest::waitUntil([&] {
    for (auto* b : DetailPeer::appBar(page)->findChildren<QAbstractButton*>())
      if (b->accessibleName() == "Share a meeting" && b->isVisible()) share = b;
    return share != nullptr;
  }));
  // The Tab order from the page's first control (the bar's back arrow), top down.
  QWidget* first = DetailPeer::appBar(page)->menuButton();
  // The focus chain is a ring, so walking back from the arrow finds the bar's first widget; the
  // walk stops when the widget before it lies outside the bar.
  while (first->previousInFocusChain() != first && DetailPeer::appBar(page)->isAncestorOf(first->previousInFocusChain()))
    first = first->previousInFocusChain();
  QList<QWidget*> chain;
  // Goes once round the ring and stops on meeting the start again; the limit of 200 collected
  // widgets bounds the list.
  for (QWidget* w = first; chain.size() < 200; w = w->nextInFocusChain()) {
    // Keeps what the Tab key can reach on this page. TabFocus is a single bit that StrongFocus
    // includes and ClickFocus lacks, so a widget that takes focus by mouse only is left out.
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(page) && page->isAncestorOf(w)) chain << w;
    if (w->nextInFocusChain() == first) break;
  }
  // Checked first because indexOf gives -1 for a missing widget, and -1 would pass the comparison
  // below as if the button came early.
  ASSERT_TRUE(chain.contains(share));
  EXPECT_LT(chain.indexOf(share), chain.indexOf(DetailPeer::tabs(page)->bar())) << "the bar's buttons before the tabs";

  ui::Chip* badge = nullptr;
  for (auto* chip : page->findChildren<ui::Chip*>())
    if (chip->text() == "owner") badge = chip;
  ASSERT_NE(badge, nullptr);
  // Asks the accessibility layer what a screen reader would be told: the role and name of a plain
  // text, with no checkable state.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(badge);
  EXPECT_EQ(iface->role(), QAccessible::StaticText);
  EXPECT_EQ(iface->text(QAccessible::Name), "owner");
  EXPECT_FALSE(iface->state().checkable);
}

// The bar is built once: a reload that lands while the keyboard is on one of its buttons leaves it
// there, also when the user's part in the team changes the menu's entry.
TEST_F(TeamsScreenTest, AReloadKeepsTheKeyboardOnTheBar) {
  // The page starts as a member's, so the later change to owner forces the menu entry to change
  // while the bar stays.
  svc().forceResponse("GET", "/api/teams/t9", 200, R"({"name":"Core","is_owner":false})");
  svc().forceResponse("GET", "/api/teams/t9/tasks", 200, R"({"tasks":[]})");
  auto* page = show(new TeamDetailScreen("t9"));
  QApplication::setActiveWindow(window.get());
  ASSERT_TRUE(qvtest::waitUntil([&] { return DetailPeer::team(page) && DetailPeer::tasks(page); }));
  QAbstractButton* share = nullptr;
  for (auto* b : DetailPeer::appBar(page)->findChildren<QAbstractButton*>())
    if (b->accessibleName() == l10n(page)->shareAMeeting() && b->isVisible()) share = b;
  ASSERT_TRUE(share);
  share->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(share->hasFocus());
  // Turns null if the button is deleted, which separates a bar that was rebuilt from one that only
  // lost the keyboard.
  const QPointer<QAbstractButton> kept = share;
  svc().clearScripts();  // the reload answers with the user now owning the team
  svc().forceResponse("GET", "/api/teams/t9", 200, R"({"name":"Core team","is_owner":true})");
  svc().forceResponse("GET", "/api/teams/t9/tasks", 200, R"({"tasks":[]})");
  ASSERT_TRUE(run(DetailPeer::load(page)).ok());  // as F5 or a pull reloads
  // Makes sure that the new reply was taken over; otherwise the checks below would only describe
  // the page before the reload.
  ASSERT_EQ(DetailPeer::team(page)->name, "Core team");
  // Lets work that the load left in the queue run first, so a late deletion or focus change would
  // be seen by the checks.
  qvtest::runQueued();
  ASSERT_TRUE(kept) << "the button was made anew";
  EXPECT_TRUE(kept->hasFocus()) << QApplication::focusWidget();
  QMenu* menu = DetailPeer::appBar(page)->menu();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), l10n(page)->deleteTeamMenu()) << "the entry follows the user's part";
}

// The join code goes to the share chooser as a text without a subject; a team's task under its own
// words.
TEST_F(TeamsScreenTest, TheJoinCodeAndATaskAreSharedThroughTheChooser) {
  // Records what is handed over for sharing, so the test can read the exact text. It is put into
  // the context before the page is made.
  qvtest::RecordingShare share;
  AppContext context = AppContext::shipped();
  context.share = &share;
  AppContext::install(&appWindow, context);
  svc().forceResponse(
      "GET", "/api/teams/t9", 200,
      R"({"name":"Core","is_owner":true,"join_code":"K7Q2ZP","members":[{"name":"Ann","role":"owner"}]})");
  svc().forceResponse("GET", "/api/teams/t9/tasks", 200, R"({"tasks":[]})");
  auto* page = show(new TeamDetailScreen("t9"));
  ASSERT_TRUE(qvtest::waitUntil([&] { return DetailPeer::team(page).has_value(); }));
  const auto texts = l10n(page);
  const qv::TeamTask task =
      qv::TeamTask::fromJson({{"task", "Send budget"}, {"owner", "Dana"}, {"meeting_title", "Budget sync"}});
  // One action to start, with the subject expected as the chooser's title and the text expected to
  // be handed over. The join code has no subject, so its title must be empty.
  struct Case {
    std::function<QCoro::Task<>()> share;
    QString subject, text;
  };
  const Case cases[] = {
      {[&] { return DetailPeer::shareCode(page); }, QString(), texts->joinTeamShareText("Core", "K7Q2ZP")},
      {[&] { return DetailPeer::shareTeamTask(page, task); }, "Send budget",
       "Send budget\nOwner: Dana\nFrom: Budget sync (Quorvanta)"},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so the single step awaited below belongs to the action just started.
    share.steps.clear();
    Running<void> sharing(c.share());
    // Picks "Copy" in the chooser and returns what the chooser showed, since it is gone by the
    // time of the checks.
    const auto shown = qvtest::pickShareChoice(window.get(), "Copy");
    ASSERT_TRUE(sharing.wait().ok());
    EXPECT_EQ(shown.title, c.subject);
    // The step is awaited and not read at once, as it may be recorded after the sharing task has
    // ended.
    ASSERT_TRUE(qvtest::waitUntil([&] { return share.steps.size() == 1; }));
    EXPECT_EQ(share.steps[0].arguments, QStringList{c.text});
  }
}

TEST_F(TeamsScreenTest, AFocusedTaskOpensTheTranscriptAtItsSegment) {
  svc().forceResponse("GET", "/api/teams/t1/meetings/m1", 200, json(teamMeeting()));
  // Index 0 points at the only action item; its source words are found in segment 12, which
  // becomes the highlighted row.
  auto* view = show(new TeamMeetingScreen("t1", "m1", TeamTaskFocus{0, "Send budget"}));
  ASSERT_TRUE(qvtest::waitUntil([&] { return MeetingPeer::meeting(view).has_value(); }));
  EXPECT_EQ(MeetingPeer::highlight(view), 12);
  EXPECT_EQ(MeetingPeer::tabs(view)->currentIndex(), 1);
  // Row 12 has to be the one found near the list's upper left corner: the transcript is scrolled
  // so that the segment comes first, not merely into view. Scrolling happens after the layout,
  // hence the wait.
  ASSERT_TRUE(qvtest::waitUntil([&] { return MeetingPeer::transcript(view)->indexAt(QPoint(20, 8)).row() == 12; }));
  qvtest::renderToPng(window.get(), "teams_team_meeting_focused");

  auto* plain = show(new TeamMeetingScreen("t1", "m1", std::nullopt));
  ASSERT_TRUE(qvtest::waitUntil([&] { return MeetingPeer::meeting(plain).has_value(); }));
  // Without a focus the view stays on its first tab and highlights nothing.
  EXPECT_EQ(MeetingPeer::tabs(plain)->currentIndex(), 0);
  EXPECT_FALSE(MeetingPeer::highlight(plain));

  // A focus whose index is not a whole number fails the load.
  auto* broken = show(new TeamMeetingScreen("t1", "m1", TeamTaskFocus{0.5, "x"}));
  // The reply itself is good here, so the failure comes from the focus alone. No meeting is kept,
  // and the page shows its general message for a failed load.
  ASSERT_TRUE(qvtest::waitUntil([&] { return MeetingPeer::loadError(broken).has_value(); }));
  EXPECT_FALSE(MeetingPeer::meeting(broken));
  EXPECT_TRUE(qvtest::shows(broken, l10n(broken)->couldNotLoadThisMeeting()));
  qvtest::renderToPng(window.get(), "teams_team_meeting_failed");
}

TEST_F(TeamsScreenTest, AMeetingThatArrivesAfterItsPageClosedFindsNoPage) {
  apitest::HeldServer server;
  // Redirects the client to a server that holds each request until the test answers it. This must
  // come before the page is made, because its first load starts by itself.
  api().session().setBaseUrl(server.baseUrl());
  const QByteArray meeting = QByteArray::fromStdString(json(teamMeeting()));
  // A guarded pointer, since the page is deleted in the middle of the test and its disappearance
  // is checked.
  QPointer<TeamMeetingScreen> view = show(new TeamMeetingScreen("t1", "m1", TeamTaskFocus{0, "Send budget"}));
  // An answer needs a request to go to, so the test waits until one is held.
  ASSERT_TRUE(qvtest::waitUntil([&] { return server.held() == 1; }));
  server.answer(200, meeting);
  ASSERT_TRUE(qvtest::waitUntil([&] { return MeetingPeer::meeting(view).has_value(); }));

  // A pull again; the page closes before the meeting arrives.
  Running<void> loading(MeetingPeer::load(view));
  ASSERT_TRUE(qvtest::waitUntil([&] { return server.held() == 1; }));
  // Closing the window deletes the page while its load is still waiting for the reply.
  window.reset();
  ASSERT_TRUE(view.isNull());
  // The reply now reaches a load whose page is gone, and the continuation must not touch it.
  server.answer(200, meeting);
  const auto& outcome = loading.wait();
  ASSERT_TRUE(outcome.finished);
  // Two endings are accepted: the load stops without an error, or with the one that says its owner
  // is gone. Any other error fails the test.
  EXPECT_TRUE(!outcome.error || isOwnerGone(outcome.error)) << apitest::describe(outcome.error);
}

TEST_F(TeamsScreenTest, Renderings) {
  run(Api::instance().teams().createTeam("Veltrane Sales"));
  // The second team has no name, so the list must show the fallback text in its place.
  svc().forceResponse(
      "GET", "/api/teams", 200,
      R"({"teams":[{"id":"t1","name":"Veltrane Sales","member_count":4,"meeting_count":12,"role":"owner"},
                                   {"id":"t2","member_count":2,"meeting_count":1,"role":"member"}]})");
  // Each variant makes a page of its own, waits until the second function reports it ready, and
  // then runs the last one as a check on what is shown.
  qvtest::renderVariants(
      "teams_teams_list", [] { return new TeamsScreen; },
      [](QWidget* w) { return ListPeer::teams(static_cast<TeamsScreen*>(w)).has_value(); },
      [](QWidget* w) {
        EXPECT_TRUE(qvtest::shows(w, "Veltrane Sales"));
        EXPECT_TRUE(qvtest::shows(w, l10n(w)->teamFallback()));
      });
  // Removes the reply with two teams before the empty list is scripted for the same path.
  svc().clearScripts();
  svc().forceResponse("GET", "/api/teams", 200, R"({"teams":[]})");
  qvtest::renderVariants(
      "teams_teams_empty", [] { return new TeamsScreen; },
      [](QWidget* w) { return ListPeer::teams(static_cast<TeamsScreen*>(w)).has_value(); },
      [](QWidget* w) { EXPECT_TRUE(qvtest::shows(w, l10n(w)->teamsEmptyTitle())); });

  // A team without meetings: the note's two sentences on lines of their own.
  svc().forceResponse(
      "GET", "/api/teams/t1", 200,
      R"({"name":"Veltrane Sales","is_owner":true,"meetings":[],"members":[{"name":"Ann Lee","role":"owner"}]})");
  svc().forceResponse("GET", "/api/teams/t1/tasks", 200, R"({"tasks":[]})");
  qvtest::renderVariants(
      "teams_team_no_meetings", [] { return new TeamDetailScreen("t1"); },
      [](QWidget* w) { return DetailPeer::tasks(static_cast<TeamDetailScreen*>(w)).has_value(); }, [](QWidget*) {});
  svc().clearScripts();

  // Arabic titles, names and tasks among English ones: each reads in its own direction.
  svc().forceResponse("GET", "/api/teams/t1", 200, R"({"name":"Veltrane Sales","is_owner":true,"join_code":"K7Q2XZ",
      "meetings":[{"meeting_id":"m1","title":"Budget sync","started_at":"2026-03-02T10:00:00Z","shared_by":"Ann"},
                  {"meeting_id":"m2","started_at":"2026-03-04T15:30:00Z"},
                  {"meeting_id":"m3","title":"مراجعة الميزانية","started_at":"2026-03-05T09:00:00Z","shared_by":"سارة"}],
      "members":[{"name":"Ann Lee","role":"owner"},{"name":"émile"},{}]})");
  svc().forceResponse("GET", "/api/teams/t1/tasks", 200, R"({"tasks":[
      {"task":"Send the budget","owner":"Ann","due":"Friday","meeting_title":"Budget sync","meeting_id":"m1","idx":0},
      {"task":"Book the venue","owner":"Bob","meeting_title":"Budget sync","meeting_id":"m1","idx":1},
      {"task":"Collect feedback","meeting_id":"m2","idx":0},
      {"task":"إرسال التقرير.","owner":"سارة","due":"الجمعة","meeting_title":"مراجعة الميزانية","meeting_id":"m3","idx":0}]})");
  // The tab's position links the three parts: 1, for example, gives the name "tasks" and expects
  // the text "Send the budget".
  for (int tab = 0; tab < 3; ++tab) {
    const char* names[] = {"meetings", "tasks", "members"};
    const char* shown[] = {"Budget sync", "Send the budget", "Ann Lee"};
    qvtest::renderVariants(
        QString("teams_team_%1").arg(names[tab]),
        [tab] {
          auto* page = new TeamDetailScreen("t1");
          // The number travels with the page as a property, so the readiness check, which is given
          // only the widget, can read it back.
          page->setProperty("tab", tab);
          return page;
        },
        [](QWidget* w) {
          auto* page = static_cast<TeamDetailScreen*>(w);
          // The tab is chosen only after the tasks have loaded; until then the page is reported as
          // not ready.
          if (!DetailPeer::tasks(page)) return false;
          DetailPeer::tabs(page)->setCurrentIndex(page->property("tab").toInt());
          return true;
        },
        [text = QString::fromUtf8(shown[tab])](QWidget* w) { EXPECT_TRUE(qvtest::shows(w, text)); });
  }
  // The same meeting as in the focus test, opened without a focus, so the picture shows the first
  // tab.
  svc().forceResponse("GET", "/api/teams/t1/meetings/m1", 200, json(teamMeeting()));
  qvtest::renderVariants(
      "teams_team_meeting", [] { return new TeamMeetingScreen("t1", "m1", std::nullopt); },
      [](QWidget* w) { return MeetingPeer::meeting(static_cast<TeamMeetingScreen*>(w)).has_value(); },
      [](QWidget* w) { EXPECT_TRUE(qvtest::shows(w, "Budget sync")); });
}

}  // namespace
