/*
 * Drives the home screen against the local service and checks its state, its model's rows and its
 * widgets after loads, taps, key presses and closed pages. A typical test scripts the answers with
 * serve(), calls open() for a fresh navigator and screen, and compares what the finished load left
 * behind. Where the order of answers matters, the answer is delayed or forced before open(false),
 * and the test polls for the state it needs. Replaced services, routes and preferences are set
 * before open(), which hands them on. Theme, locale, local store and cache file outlive a single
 * screen, so tests that open several put these back between them. The last two tests mainly
 * produce pictures.
 */
#include "tests/home/home_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include "features/home/folder_chips.h"
#include "features/home/home_drafts.h"
#include "features/home/home_links.h"
#include "features/home/one_time_sheets.h"
#include "l10n/eta_text.h"

using namespace hometest;

namespace {
// Runs the calls the screen queued for itself when it was made, its read of the cached list among
// them, and nothing else: however slow the machine, no answer of the service comes in meanwhile.
void runCallsQueuedBy(HomeScreen* home) { QCoreApplication::sendPostedEvents(home, QEvent::MetaCall); }
}  // namespace

// serve() scripts a body with meetings and tips and no folders, so the folder in the state can
// only come from the service's own record of createFolder(). The test thus covers both parts of
// what a load shows.
TEST_F(HomeFixture, TheFirstLoadShowsTheListAndRewritesTheCache) {
  serve({meeting("m1", "ready"), meeting("m2", "error")});
  run(api().folders().createFolder("Clients"));
  open();
  EXPECT_EQ(idsOf(home->state().meetings), (QStringList{"m1", "m2"}));
  EXPECT_EQ(home->state().folders.size(), 1);
  EXPECT_EQ(HomeScreenTestPeer::body(home), HomeBody::Rows);

  // The load can be over while its cache write is still under way. Reading the file without this
  // call could find it absent or half written.
  HomeScreenTestPeer::finishHomeCacheWrites();
  QFile cache(HomeScreenTestPeer::homeCacheFile());
  ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
  EXPECT_TRUE(cache.fileName().startsWith(applicationSupportDir()));
  const QJsonObject written = QJsonDocument::fromJson(cache.readAll()).object();
  EXPECT_EQ(written.value("meetings").toArray().size(), 2);
  // The cached entry equals the service's map key for key, with title and started_at, so the cache
  // keeps what was sent and not just the fields the rows use.
  EXPECT_EQ(written.value("meetings").toArray()[0].toObject(), meeting("m1", "ready"));
  EXPECT_EQ(written.value("folders").toArray()[0].toObject().value("name").toString(), "Clients");
}

TEST_F(HomeFixture, TheCacheShowsUntilTheFirstLoadAnswersAndNeverAfter) {
  // QFile creates a file but not its folder, and no screen has run yet in this test that could
  // have made it.
  QDir().mkpath(applicationSupportDir());
  QFile cache(HomeScreenTestPeer::homeCacheFile());
  ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
  // The cached meeting carries an estimate of 90 seconds on purpose: an estimate counts from a
  // load time, which a cached list lacks, so the row below has to show the plain processing text
  // instead.
  cache.write(
      R"({"meetings":[{"id":"old","status":"processing","eta_seconds":90}],"folders":[{"id":"f","name":"F"}]})");
  cache.close();
  serve({meeting("new", "ready")});
  // Holds back the answer to the first load so that the cached list has time to show. serve()
  // begins with clearScripts(), which is why the delay is set after it.
  svc().delay("GET", "/api/meetings", std::chrono::milliseconds(700), 1);

  open(false);
  runCallsQueuedBy(home);
  ASSERT_TRUE(qvtest::waitUntil([&] { return home->state().meetings.has_value(); }));
  EXPECT_EQ(idsOf(home->state().meetings), QStringList{"old"});
  EXPECT_FALSE(home->state().loadedAt) << "rows from the cache have no load time";
  auto t = l10n(home);
  // The only meeting is row 1 of the model, not row 0. std::get throws if that row holds another
  // kind of data, so the line also checks the kind.
  EXPECT_EQ(std::get<MeetingRow>(home->model().rows()[1].data).subtitle, t->transcribingAndWriting())
      << "no estimate without a load time";

  loaded();
  EXPECT_EQ(idsOf(home->state().meetings), QStringList{"new"});
  HomeScreenTestPeer::showCachedList(home);  // a late cache read loses to the load
  EXPECT_EQ(idsOf(home->state().meetings), QStringList{"new"});

  // A cache that is not what it should be shows nothing.
  for (const char* bad : {"not json", R"({"meetings":[1,2]})", R"({"meetings":{}})", R"({"meetings":[{"id":{}}]})"}) {
    HomeScreenTestPeer::finishHomeCacheWrites();  // the load's own write comes first
    ASSERT_TRUE(cache.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cache.write(bad);
    cache.close();
    svc().delay("GET", "/api/meetings", std::chrono::milliseconds(400), 1);
    // Each open() replaces the navigator and so ends the screen of the pass before; the new screen
    // starts without a list and reads the damaged file afresh.
    open(false);
    runCallsQueuedBy(home);  // the cached list is read once the screen is made
    // Only the screen's own queued calls have run since it was made, so the service's answer
    // cannot have been taken in yet. A list here could come from nowhere but the damaged cache.
    EXPECT_FALSE(home->state().meetings.has_value()) << bad;
    loaded();
  }
}

namespace {
// Leaves a cache file with two ready meetings and no folders, as an earlier run of the screen
// would. The hook test below compares against that count of two.
void writeOneMeetingCache() {
  QDir().mkpath(applicationSupportDir());
  QFile cache(HomeScreenTestPeer::homeCacheFile());
  ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
  cache.write(R"({"meetings":[{"id":"old","status":"ready"},{"id":"older","status":"ready"}],"folders":[]})");
}
}  // namespace

TEST_F(HomeFixture, TheCachedListOnScreenIsReportedToAHookAndEndsNothing) {
  writeOneMeetingCache();
  serve({meeting("new", "ready")});
  svc().delay("GET", "/api/meetings", std::chrono::milliseconds(700), 1);
  QList<qsizetype> shown;
  // open() assigns home once the constructor has returned. The comparison therefore also demands
  // that the hook runs later than that; a call from inside the constructor would still see the old
  // pointer.
  services.cachedListShown = [&](QWidget* screen, qsizetype meetings) {
    EXPECT_EQ(screen, home);
    shown << meetings;
  };
  open(false);
  ASSERT_TRUE(qvtest::waitUntil([&] { return !shown.isEmpty(); }));
  EXPECT_EQ(shown, QList<qsizetype>{2});
  // The next open() hands the screen this emptied hook, so the process started below shows its
  // cached list with nobody to report it to.
  services.cachedListShown = {};
  loaded();

#if defined(Q_OS_LINUX) && GTEST_HAS_DEATH_TEST
  // The start-up benchmark ends the process through its own build of the application; the
  // program runs on past its cached list, whatever the environment says. (The benchmark runs on
  // Linux; the check runs the test again in a process of its own.)
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // In the threadsafe style the child process runs this test again from its start up to this
  // statement, then the block. Code 7 is given only at the block's end, with a cached list on
  // screen and no load answered; 8 means that one of the two did not hold. A program that ended
  // itself at its cached list would not get as far as the 7. _Exit leaves at once, without running
  // destructors.
  EXPECT_EXIT(
      {
        qputenv("QV_EXIT_AFTER_CACHED_LIST", "1");
        svc().delay("GET", "/api/meetings", std::chrono::milliseconds(700), 1);
        open(false);
        qvtest::waitUntil([&] { return home->state().meetings.has_value(); });
        std::_Exit(home->state().meetings && !home->state().loadedAt ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
#endif
}

TEST_F(HomeFixture, FailedLoadsKeepTheLastListAndOnlyAVisibleLoadShowsItsError) {
  auto t = lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
  svc().forceResponse("GET", "/api/meetings", 500, R"({"error":"down"})");
  // open() with its default would wait for a load time, which a failed load does not bring, so the
  // test waits for the error view itself.
  open(false);
  ASSERT_TRUE(qvtest::waitUntil([&] { return HomeScreenTestPeer::body(home) == HomeBody::ErrorView; }, 10000));
  EXPECT_EQ(home->state().loadError, t->couldNotReachServer());
  EXPECT_EQ(home->model().rows()[0].kind(), HomeRowKind::ErrorView);
  ASSERT_NE(home->findChild<ui::RefreshArea*>()->retryButton(), nullptr) << "a button beside the error retries";
  EXPECT_EQ(home->findChild<ui::RefreshArea*>()->retryButton()->text(), t->retryAction());
  tick();  // nothing is processing: the clock loads nothing
  // A request that the clock had wrongly started would be in the log by the time the client is
  // idle. Counting straight after tick() could miss it.
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_EQ(listRequests(), 1u);

  serve({meeting("m1", "ready")});
  reload(false);  // a pull on the error view
  EXPECT_EQ(HomeScreenTestPeer::body(home), HomeBody::Rows);
  EXPECT_FALSE(home->state().loadError);
  EXPECT_EQ(home->findChild<ui::RefreshArea*>()->retryButton(), nullptr);

  // The 200 answer that serve() scripted is still in force and is cleared before the failure is
  // scripted.
  svc().clearScripts();
  svc().forceResponse("GET", "/api/meetings", 500, R"({"error":"down"})");
  reload(true);
  EXPECT_EQ(idsOf(home->state().meetings), QStringList{"m1"});
  EXPECT_FALSE(home->state().loadError) << "a silent load fails without a sign";
  reload(false);
  EXPECT_EQ(idsOf(home->state().meetings), QStringList{"m1"});
  EXPECT_EQ(home->state().loadError, t->couldNotReachServer());
  EXPECT_EQ(HomeScreenTestPeer::body(home), HomeBody::Rows)
      << "the error view shows only while nothing was ever loaded";
}

TEST_F(HomeFixture, DraftsShowWhileTheServiceIsDownAndTheListComesBackByItself) {
  // Short delays bring the third request quickly. They also set the measure for the quiet spell
  // further down: 400 ms is two and a half times the longer delay of 160 ms, so a retry that still
  // ran would show up in it.
  services.retryBackoff = {std::chrono::milliseconds(40), std::chrono::milliseconds(160)};
  int autoRetries = 0;
  // Counts the calls in place of sending anything. The count has to stay 0 through the failed
  // loads and become 1 with the first load that is answered.
  services.autoRetryDrafts = [&](HomeDrafts*, QStringList) { ++autoRetries; };
  ASSERT_TRUE(QDir().mkpath(draftsFolder()));
  const QString draft = draftsFolder() + "/1718000000000.wav";
  QFile file(draft);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(apitest::wavBytes(4000));
  file.close();
  svc().drop("GET", "/api/meetings");  // the service does not answer

  open(false);
  // The window is shown because the retries depend on it: the second half of the test hides it and
  // expects them to stop.
  navigator->show();
  ASSERT_TRUE(qvtest::waitUntil([&] { return home->state().drafts == QStringList{draft}; }, 10000))
      << "the draft is listed from disk";
  ASSERT_TRUE(qvtest::waitUntil([&] { return home->state().loadError.has_value(); }, 10000));
  QList<HomeRowKind> kinds;
  for (const HomeRow& row : home->model().rows()) kinds << row.kind();
  // The draft comes from disk and needs no service, so it keeps its row and the error view is
  // added below it. The error does not replace the whole list here.
  EXPECT_EQ(kinds, (QList<HomeRowKind>{HomeRowKind::Draft, HomeRowKind::ErrorView}));
  qvtest::renderToPng(navigator.get(), "home_drafts_offline");
  ASSERT_TRUE(qvtest::waitUntil([&] { return listRequests() >= 3; }, 10000)) << "it tries again by itself";
  EXPECT_EQ(autoRetries, 0) << "no draft is sent while the service is down";

  // Hidden, it stops trying; shown again, it loads, and with the service back the list comes.
  navigator->hide();
  ASSERT_TRUE(apitest::waitUntilClientIdle());  // any reload already under way ends
  svc().clearScripts();
  serve({meeting("m1", "ready")});
  // Cleared only after the client is idle, so that a retry sent just before the window was hidden
  // does not count against the zero expected below.
  svc().clearRequests();
  // Time itself is what is tested: longer than the longest retry delay passes without a reload.
  qvtest::settle(400);
  EXPECT_EQ(listRequests(), 0u) << "no reload while the window is hidden";
  navigator->show();
  ASSERT_TRUE(qvtest::waitUntil([&] { return home->state().meetings.has_value(); }, 10000));
  EXPECT_EQ(idsOf(home->state().meetings), QStringList{"m1"});
  EXPECT_EQ(home->state().drafts, QStringList{draft});
  EXPECT_EQ(autoRetries, 1) << "the drafts are tried once the service answers";
}

TEST_F(HomeFixture, AnAnswerOvertakenByANewerOneIsDropped) {
  serve({meeting("old", "ready")});
  open();
  // The first of two overlapping loads is held back; the second answers at once with a newer list.
  svc().clearScripts();
  // The first request is held for 800 ms, and the list with "new" is scripted for a single
  // request, which the second load is expected to get. The held request is then left with a
  // different answer, which must not reach the screen.
  svc().delay("GET", "/api/meetings", std::chrono::milliseconds(800), 1);
  QJsonArray newer{meeting("new", "ready")};
  svc().forceResponse("GET", "/api/meetings", 200, bodyOf(QJsonObject{{"meetings", newer}}), 1);
  Running<void> first(home->load(true));
  // The log already holds one request from open(), so the second entry is the held one. Waiting
  // for it fixes the order: the second load starts only after the first has reached the service.
  ASSERT_TRUE(qvtest::waitUntil([&] { return listRequests() >= 2; }));
  Running<void> second(home->load(true));
  second.wait();
  EXPECT_EQ(idsOf(home->state().meetings), QStringList{"new"});
  // The older answer arrives only now. The check after this line is the real one, since before it
  // there was no late answer to drop.
  first.wait();
  EXPECT_EQ(idsOf(home->state().meetings), QStringList{"new"}) << "the late, older answer is dropped";
  HomeScreenTestPeer::finishHomeCacheWrites();
  QFile cache(HomeScreenTestPeer::homeCacheFile());
  ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
  EXPECT_TRUE(cache.readAll().contains("\"new\"")) << "nor does it overwrite the cache";
}

TEST_F(HomeFixture, TheClockReloadsOnlyWhileAMeetingIsProcessing) {
  serve({meeting("p", "processing", {{"eta_seconds", 120}}), meeting("r", "ready")});
  open();
  auto t = l10n(home);
  // The remaining time is counted from the moment of the load, so the expected text is worked out
  // from loadedAt by the same functions and not written down as a fixed 120 seconds.
  EXPECT_EQ(std::get<MeetingRow>(home->model().rows()[1].data).subtitle,
            *etaLabel(liveEtaSec(*home->state().loadedAt, 120)));
  svc().clearRequests();
  // tick is the function the screen gave to the fixture's tickSource. Calling it stands for eight
  // seconds having passed, so the test does not wait for them.
  tick();
  ASSERT_TRUE(qvtest::waitUntil([&] { return listRequests() == 1; }));

  serve({meeting("p", "ready"), meeting("r", "ready")});
  reload();
  svc().clearRequests();
  tick();
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_EQ(listRequests(), 0u);

  // Coming to the front loads even though no meeting is processing, unlike the clock just above.
  // Going inactive loads nothing, so the count stays at the one request.
  HomeScreenTestPeer::didChangeAppLifecycleState(home, Qt::ApplicationActive);  // back to the front
  ASSERT_TRUE(qvtest::waitUntil([&] { return listRequests() == 1; }));
  HomeScreenTestPeer::didChangeAppLifecycleState(home, Qt::ApplicationInactive);
  ASSERT_TRUE(apitest::waitUntilClientIdle());
  EXPECT_EQ(listRequests(), 1u);

  // The QPointer turns null when the ticker is destroyed. It is checked as set first, since a null
  // pointer from the beginning would make the last expectation pass without proof.
  ASSERT_TRUE(ticker);
  navigator.reset();
  EXPECT_FALSE(ticker) << "the clock ends with the screen";
}

TEST_F(HomeFixture, OverlappingLoadsStartTheOneTimePromptsOnce) {
  // The language question waits for `answer`.
  struct Prompts : HomeSheets {
    int languageAsked = 0, privacyShown = 0;
    QString askedWith;
    Completer<bool> answer;
    // Stays suspended at `answer` until the test completes it, so the question is still open while
    // further loads finish. That is the state in which a second question could wrongly start.
    QCoro::Task<> askLanguage(QWidget*, QString language, std::shared_ptr<LanguageUpdates>) override {
      ++languageAsked;
      askedWith = language;
      co_await answer;
    }
    // The co_return makes this a coroutine that finishes as soon as it runs, so the note counts as
    // shown and closed at once.
    QCoro::Task<> privacyNote(QWidget*) override {
      ++privacyShown;
      co_return;
    }
  };
  const auto prompts = std::make_shared<Prompts>();
  services.sheets = prompts;
  int& languageAsked = prompts->languageAsked;
  int& privacyShown = prompts->privacyShown;
  QString& askedWith = prompts->askedWith;
  Completer<bool>& answer = prompts->answer;
  serve({meeting("m1", "ready")});
  open();
  // These are the second and third loads, both with the question unanswered. SetUp() marked the
  // one-time sheets as shown, but the fake does not look at those flags, so the count of 1 rests
  // on the screen's own guard.
  reload();
  reload();
  EXPECT_EQ(languageAsked, 1);
  EXPECT_EQ(privacyShown, 0) << "the privacy note follows the language question";
  // The question is still unanswered at this point: the preferred language goes to the service
  // without waiting for the reply to it.
  ASSERT_TRUE(qvtest::waitUntil([&] { return !logged("PATCH", "/api/me").empty(); }));
  EXPECT_NE(logged("PATCH", "/api/me")[0].body.find("preferred_language"), std::string::npos);
  answer.complete(true);
  ASSERT_TRUE(qvtest::waitUntil([&] { return privacyShown == 1; }));
  EXPECT_FALSE(askedWith.isEmpty());
}

TEST_F(HomeFixture, TipsRotateAndTheSignInCardGoesForGood) {
  // The skip count picks the tip by its remainder over the number of tips. With three tips, 7
  // leaves 1 and shows t1, 8 leaves 2 and shows t2, and 9 leaves 0 and goes round to t0. Starting
  // above the list's length makes the test cover the remainder and not just an index.
  Prefs::setInt("tip_skip", 7);
  Prefs::remove("signin_nudge_dismissed");
  const QList<QJsonObject> tips = {QJsonObject{{"id", "t0"}, {"text", "Zero"}},
                                   QJsonObject{{"id", "t1"}, {"text", "One"}, {"route", "tasks"}},
                                   QJsonObject{{"id", "t2"}, {"text", "Two"}}};
  serve({meeting("m1", "ready")}, tips);
  QList<RoutePayload> routed;
  open();
  // Records where a tapped card leads. The same list is looked at again after the swipe, where its
  // size must still be 1.
  QObject::connect(&home->links(), &HomeLinks::routing, [&](const RoutePayload& payload) { routed << payload; });
  EXPECT_TRUE(home->state().showSignInNudge) << "an anonymous account with meetings";
  EXPECT_EQ(home->state().tip->id, "t1");
  // The sign-in card takes row 0 while it shows, which puts the tip on row 1.
  ASSERT_EQ(home->model().rows()[1].kind(), HomeRowKind::TipCard);
  auto* card = qobject_cast<TipCard*>(HomeScreenTestPeer::list(home)->indexWidget(home->model().index(1)));
  ASSERT_TRUE(card);
  emit HomeCardsTestPeer::card(card)->clicked();
  ASSERT_EQ(routed.size(), 1);
  EXPECT_EQ(routed[0], (RoutePayload{.route = RoutePayload::Route::Tasks}));

  HomeCardsTestPeer::closeButton(card)->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return home->state().tipSkip == 8; }));
  EXPECT_EQ(home->state().tip->id, "t2");
  EXPECT_EQ(Prefs::getInt("tip_skip"), 8);
  EXPECT_NE(HomeScreenTestPeer::list(home)->indexWidget(home->model().index(1)), card) << "a new card for the next tip";

  // Swiping the card sideways also steps on, and opens nothing.
  card = qobject_cast<TipCard*>(HomeScreenTestPeer::list(home)->indexWidget(home->model().index(1)));
  ASSERT_TRUE(card);
  // The swipe is a press and a release with no move between them. The release lies exactly
  // kSwipeDistance to the right and 2 pixels down, so the distance itself must already count and a
  // slight slant must not spoil it.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10),
                    HomeCardsTestPeer::card(card)->mapToGlobal(QPointF(10, 10)), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10 + TipCard::kSwipeDistance, 12),
                      HomeCardsTestPeer::card(card)->mapToGlobal(QPointF(10 + TipCard::kSwipeDistance, 12)),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(HomeCardsTestPeer::card(card), &press);
  QApplication::sendEvent(HomeCardsTestPeer::card(card), &release);
  ASSERT_TRUE(qvtest::waitUntil([&] { return home->state().tipSkip == 9; }));
  EXPECT_EQ(home->state().tip->id, "t0");
  // The press and release both landed on a card, but the swipe must not be taken for a click as
  // well, so no second route is recorded.
  EXPECT_EQ(routed.size(), 1);

  auto* signIn = qobject_cast<SignInCard*>(HomeScreenTestPeer::list(home)->indexWidget(home->model().index(0)));
  ASSERT_TRUE(signIn);
  HomeCardsTestPeer::closeButton(signIn)->click();
  ASSERT_TRUE(qvtest::waitUntil([&] { return !home->state().showSignInNudge; }));
  EXPECT_TRUE(Prefs::getBool("signin_nudge_dismissed"));
  // The dismissal has to hold against a fresh answer too: the account still has a meeting, which
  // is what brought the card up in the first place.
  reload();
  EXPECT_FALSE(home->state().showSignInNudge) << "dismissed for good";

  // A single tip and no list: closing it shows the same tip again and still advances.
  serve({meeting("m1", "ready")});
  // serve() writes a "tips" list into each body. To test an answer that has only the single "tip",
  // its script is removed and a body without that list is forced.
  svc().clearScripts();
  svc().forceResponse("GET", "/api/meetings", 200,
                      bodyOf(QJsonObject{{"meetings", QJsonArray{meeting("m1", "ready")}}, {"tip", tips[2]}}));
  reload();
  EXPECT_EQ(home->state().tip->id, "t2");
  // Moves the count from 9 to 10. With a single tip the remainder is 0 for any count, so the same
  // tip stays while the stored number still grows.
  HomeScreenTestPeer::nextTip(home);
  EXPECT_EQ(home->state().tip->id, "t2");
  EXPECT_EQ(Prefs::getInt("tip_skip"), 10);
}

// Escape from a page that home opened gives the keyboard back to the control that opened it; for a
// page opened from the menu, to the menu's button. That holds when the keys opened it and when it
// was pressed without taking the keyboard (as assistive technology presses a button).
TEST_F(HomeFixture, EscapeFromAPageGivesTheKeyboardBackToItsOpener) {
  serve({meeting("m1", "ready")});
  open();
  navigator->show();
  navigator->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(navigator.get()));
  const auto t = l10n(home);
  // Finds a button of the home screen by the name a screen reader would speak. Buttons that are
  // not visible are passed over, and a null result fails the assertion at the caller.
  const auto button = [&](const QString& name) -> QWidget* {
    for (auto* b : home->findChildren<ui::IconButton*>())
      if (b->accessibleName() == name && b->isVisible()) return b;
    return nullptr;
  };
  // Presses a control in one of two ways. With keys, the control takes the focus first and gets a
  // Space. Without, click() leaves the focus where it was, so the screen cannot learn the opener
  // from the focus widget. The cast requires the control to be a QAbstractButton.
  const auto press = [](QWidget* control, bool keys) {
    if (keys) {
      control->setFocus(Qt::TabFocusReason);
      QTest::keyClick(control, Qt::Key_Space);
    } else {
      static_cast<QAbstractButton*>(control)->click();
    }
  };
  struct Case {
    QString opener;
    QString menuEntry;  // the entry picked in the menu the opener opens, if any
  };
  // An empty menuEntry means that the opener leads straight to its page. The cases of the More
  // button go through a menu entry first, and there the focus must return to the button, since the
  // entry is gone with its menu.
  const Case cases[] = {{t->searchEverything(), {}}, {t->askYourMeetings(), {}},    {t->tasksFromAllMeetings(), {}},
                        {t->selfFabTooltip(), {}},   {t->more(), t->menuTeams()},   {t->more(), t->menuPeople()},
                        {t->more(), t->menuStats()}, {t->more(), t->menuSettings()}};
  for (const bool keys : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((c.menuEntry.isEmpty() ? c.opener : c.menuEntry).toStdString() + (keys ? " by keys" : " pressed"));
      QWidget* opener = button(c.opener);
      ASSERT_TRUE(opener);
      // The keyboard starts elsewhere on home.
      HomeScreenTestPeer::recordButton(home)->setFocus(Qt::TabFocusReason);
      press(opener, keys);
      if (!c.menuEntry.isEmpty()) {
        QAbstractButton* entry = nullptr;
        // The menu is polled for because it may open a little after the press. Entries count only
        // in a menu that is open, so one left over from an earlier case with the same names is not
        // pressed.
        ASSERT_TRUE(qvtest::waitUntil([&] {
          for (auto* menu : navigator->findChildren<ui::PopupMenu*>())
            for (QAbstractButton* e : menu->entries())
              if (menu->isOpen() && e->accessibleName() == c.menuEntry) entry = e;
          return entry != nullptr;
        }));
        press(entry, keys);
      }
      ASSERT_TRUE(qvtest::waitUntil([&] { return navigator->depth() == 2; }));
      QWidget* page = navigator->currentWidget();
      // Escape goes to whichever widget has the focus. Sent before the page has taken it, the key
      // would land on the home screen and close nothing.
      ASSERT_TRUE(qvtest::waitUntil([&] { return page->isAncestorOf(QApplication::focusWidget()); }));
      qvtest::waitForAnimations();
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      ASSERT_TRUE(qvtest::waitUntil([&] { return navigator->depth() == 1; }));
      EXPECT_TRUE(qvtest::waitUntil([&] { return QApplication::focusWidget() == opener; }))
          << "the keyboard is on "
          << (QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : "nothing");
    }
  }
}

TEST_F(HomeFixture, ClosingAScreenReloadsAsTheTableSays) {
  serve({meeting("m1", "ready"), meeting("e1", "error")});
  open();
  // One way to leave the home screen: open starts it and finishes after the page has closed, and
  // reloads says whether that close must bring one new request for the list.
  struct Case {
    const char* name;
    std::function<QCoro::Task<>()> open;
    bool reloads;
  };
  const Case cases[] = {
      {"search", [&] { return HomeScreenTestPeer::openSearch(home); }, false},
      {"ask", [&] { return HomeScreenTestPeer::openAsk(home); }, false},
      {"tasks", [&] { return HomeScreenTestPeer::openTasks(home); }, false},
      {"teams", [&] { return HomeScreenTestPeer::openMenu(home, HomeScreen::MenuEntry::Teams); }, true},
      {"people", [&] { return HomeScreenTestPeer::openMenu(home, HomeScreen::MenuEntry::People); }, true},
      {"stats", [&] { return HomeScreenTestPeer::openMenu(home, HomeScreen::MenuEntry::Stats); }, true},
      {"settings", [&] { return HomeScreenTestPeer::openMenu(home, HomeScreen::MenuEntry::Settings); }, true},
      {"self", [&] { return HomeScreenTestPeer::openSelf(home); }, true},
      {"meeting row", [&] { return HomeScreenTestPeer::openRow(home, 1); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Started but not waited for, as the task ends only when its page is closed; waiting before
    // the pop would hang until the time limit.
    Running<void> opened(c.open());
    ASSERT_TRUE(qvtest::waitUntil([&] { return navigator->depth() == 2; }));
    // Cleared with the page already open, so the count covers what happens from the pop onwards
    // and not what led to the page.
    svc().clearRequests();
    navigator->pop();
    ASSERT_TRUE(opened.wait().ok());
    EXPECT_EQ(listRequests(), c.reloads ? 1u : 0u);
  }

  // The error row retries instead of opening; a refused retry says so, and the list reloads.
  svc().clearRequests();
  svc().forceResponse("POST", "/api/meetings/e1/retry", 500, R"({"error":"no"})", 1);
  // Row 2 is the meeting e1 with the status error, after m1 on row 1. No page opens for it, so the
  // task ends by itself and can be run to its end, unlike the cases above.
  run(HomeScreenTestPeer::openRow(home, 2));
  EXPECT_EQ(navigator->depth(), 1);
  EXPECT_EQ(logged("POST", "/api/meetings/e1/retry").size(), 1u);
  auto* bar = ui::MessageBar::current(home);
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->text(), l10n(home)->couldNotRetry());
  EXPECT_EQ(listRequests(), 1u);

  // A local row opens its view and reads the local store again, without the service.
  LocalStore::instance().save(QJsonObject{
      {"id", "L1"}, {"title", "On this computer"}, {"started_at", "2026-03-09T10:00:00Z"}, {"purged", true}});
  // The local meeting starts on 9 March, later than the 5 March that meeting() fills in for the
  // others, and is expected above them on row 1.
  reload();
  ASSERT_EQ(home->model().rows()[1].kind(), HomeRowKind::LocalMeeting);
  svc().clearRequests();
  Running<void> local(HomeScreenTestPeer::openRow(home, 1));
  ASSERT_TRUE(qvtest::waitUntil([&] { return navigator->depth() == 2; }));
  // Removed behind the screen's back while its view is open. The list can only become empty if
  // closing the view reads the store again, and the request count shows that the service was not
  // asked.
  LocalStore::instance().remove("L1");
  navigator->pop();
  ASSERT_TRUE(local.wait().ok());
  EXPECT_EQ(listRequests(), 0u);
  EXPECT_TRUE(home->state().localMeetings.isEmpty());
}

// Home opens meetings through the window's route table, as every screen does: a row of the
// service's list, a row kept only on this computer, and a link that names a meeting.
TEST_F(HomeFixture, MeetingsOpenThroughTheRouteTable) {
  QStringList opened;
  routes.openMeeting = [&opened](Navigator*, QString id, std::optional<TaskFocus>) -> QCoro::Task<> {
    opened << id;
    co_return;
  };
  routes.openLocalMeeting = [&opened](Navigator*, QJsonObject meeting) -> QCoro::Task<> {
    opened << "on this computer: " + meeting.value("id").toString();
    co_return;
  };
  serve({meeting("m1", "ready")});
  open();
  run(HomeScreenTestPeer::openRow(home, 1));
  // The meeting m42 is not in the served list, so a link has to open by its id alone and must not
  // depend on a row.
  run(home->links().route({.meetingId = "m42"}));
  LocalStore::instance().save(QJsonObject{
      {"id", "L1"}, {"title", "On this computer"}, {"started_at", "2026-03-09T10:00:00Z"}, {"purged", true}});
  // Runs also when an ASSERT below returns early, so the meeting does not stay in the store.
  const auto forget = qScopeGuard([] { LocalStore::instance().remove("L1"); });
  reload();
  ASSERT_EQ(home->model().rows()[1].kind(), HomeRowKind::LocalMeeting);
  run(HomeScreenTestPeer::openRow(home, 1));
  EXPECT_EQ(opened, QStringList({"m1", "m42", "on this computer: L1"})) << opened.join(", ").toStdString();
  EXPECT_EQ(navigator->depth(), 1) << "nothing opened beside the routes";
}

TEST_F(HomeFixture, TheBarsFollowTheSelectionAndTheTasksPreference) {
  int strips = 0;
  // Counts how often the screen asks for a strip. The number tells whether a strip was kept, as
  // after the reload (still 1), or made anew, as after the selection ended (2).
  services.desktopBanner = [&](std::function<void()>) -> QWidget* {
    ++strips;
    return new QWidget;
  };
  Prefs::setBool("show_tasks", false);
  serve({meeting("m1", "ready", {{"bookmarked", true}}), meeting("m2", "ready")});
  open();
  navigator->show();
  EXPECT_FALSE(HomeScreenTestPeer::tasksAction(home)->isVisible());
  EXPECT_EQ(HomeScreenTestPeer::appBar(home)->menu()->actions().size(), 4);
  Prefs::setBool("show_tasks", true);
  reload();
  EXPECT_TRUE(HomeScreenTestPeer::tasksAction(home)->isVisible());
  EXPECT_EQ(strips, 1);
  EXPECT_TRUE(HomeScreenTestPeer::appBar(home)->isVisible());
  EXPECT_FALSE(HomeScreenTestPeer::selectionBar(home)->isVisible());
  home->selection().toggle("m1");
  EXPECT_FALSE(HomeScreenTestPeer::appBar(home)->isVisible());
  EXPECT_TRUE(HomeScreenTestPeer::selectionBar(home)->isVisible());
  EXPECT_EQ(HomeScreenTestPeer::selectionBar(home)->title(), l10n(home)->nSelected(1));
  EXPECT_FALSE(HomeScreenTestPeer::recordButton(home)->isVisible());
  // Row 2 is m2. Outside selection mode this call would open the meeting; here it adds to the
  // selection, which grows from 1 to 2.
  run(HomeScreenTestPeer::openRow(home, 2));  // a tap while selecting selects
  EXPECT_EQ(home->state().selected.size(), 2);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(home, &escape);
  EXPECT_TRUE(home->state().selected.isEmpty());
  EXPECT_TRUE(HomeScreenTestPeer::recordButton(home)->isVisible());
  EXPECT_EQ(strips, 2) << "leaving selection mode makes a new strip";
}

// The whole road on the capture plugin's synthetic device: Record, a few seconds, Finish; the new
// meeting shows as processing at once and turns ready on the reloads that follow.
TEST_F(HomeRecording, AFinishedRecordingShowsAsProcessingThenReady) {
  // Keeps the meeting in processing for 1.5 seconds, long enough for the reload after the
  // recorder's close to catch it in that state before it turns ready.
  svc().setProcessingDelay(std::chrono::milliseconds(1500));
  open();
  EXPECT_EQ(HomeScreenTestPeer::body(home), HomeBody::Empty);
  std::optional<Running<void>> recording;
  RecordingScreen* page = record(recording);
  ASSERT_TRUE(page);
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::elapsedSec(page) >= 3; }, 10000));
  run(RecordingScreenTestPeer::stopAndUpload(page), 30000);
  ASSERT_TRUE(recording->wait().ok());

  ASSERT_EQ(home->state().meetings->size(), 1) << "the recorder's close reloaded the list";
  EXPECT_EQ(home->state().meetings->at(0).status, qv::MeetingStatus::Processing);
  // Returns a copy of the first meeting row, whatever other rows stand before it. Without one it
  // returns a default row, whose avatar the checks then compare.
  const auto meetingRow = [&] {
    for (const auto& row : home->model().rows())
      if (const MeetingRow* meeting = row.as<MeetingRow>()) return *meeting;
    return MeetingRow{};
  };
  EXPECT_EQ(meetingRow().avatar, RowAvatar::Processing);
  qvtest::renderToPng(navigator.get(), "home_home_processing");

  // Each round turns the clock by hand, lets the reload finish and then looks at the status. The
  // clock loads only while a meeting is processing, which holds until the very answer that ends
  // the loop.
  ASSERT_TRUE(qvtest::waitUntil(
      [&] {
        tick();
        apitest::waitUntilClientIdle();  // the reload the clock started has its answer
        return home->state().meetings->at(0).status == qv::MeetingStatus::Ready;
      },
      15000));
  EXPECT_EQ(meetingRow().avatar, RowAvatar::Document);
}

TEST_F(HomeRecording, TheRecorderReloadsOnlyWhenItClosesWithAValue) {
  open();
  for (const bool discard : {true, false}) {
    SCOPED_TRACE(discard ? "discarded" : "closed without a value");
    std::optional<Running<void>> recording;
    RecordingScreen* page = record(recording);
    ASSERT_TRUE(page);
    // Cleared while the recorder is open, so the count holds only what its close causes: one
    // request after a discard, none after a plain pop.
    svc().clearRequests();
    if (discard)
      run(RecordingScreenTestPeer::discard(page));
    else
      navigator->pop();
    ASSERT_TRUE(recording->wait().ok());
    EXPECT_EQ(listRequests(), discard ? 1u : 0u);
  }
}

TEST_F(HomeRecording, AnUploadLeftRunningIsShownOnItsDraftAndATapSendsItNoSecondTime) {
  open();
  navigator->show();
  navigator->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(navigator.get()));
  std::optional<Running<void>> recording;
  RecordingScreen* page = record(recording);
  ASSERT_TRUE(page);
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::elapsedSec(page) >= 3; }, 10000));
  svc().clearRequests();
  // Holds the upload's answer so that the page can be left in the middle of it. The time is
  // scaled, which leaves slower set-ups the same room between the Escape key and the answer.
  svc().delay("POST", "/api/meetings", std::chrono::milliseconds(qvtest::scaled(3000)), 1);
  Running<void> finishing(RecordingScreenTestPeer::stopAndUpload(page));
  ASSERT_TRUE(qvtest::waitUntil([&] { return RecordingScreenTestPeer::uploading(page); }, 10000));

  // Escape leaves the page while the service holds its answer.
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : navigator.get(), Qt::Key_Escape);
  // The wait is for the recorder's task, not the upload: it has to end with the page although the
  // service has not answered yet. The upload itself is waited for further down through
  // `finishing`.
  ASSERT_TRUE(recording->wait(5000).ok());
  ASSERT_TRUE(ui::MessageBar::current(home));
  EXPECT_EQ(ui::MessageBar::current(home)->text(), l10n(home)->uploadGoesOn());
  // The upload is still running, so its file is still a draft on disk and the reload lists it.
  reload();
  ASSERT_EQ(home->state().drafts.size(), 1);
  const QString draft = home->state().drafts.first();
  // Returns a copy of the first draft row, or a default one without progress if there is none, so
  // a missing row fails the check on the progress too.
  const auto row = [&] {
    for (const HomeRow& r : home->model().rows())
      if (const DraftRow* draft = r.as<DraftRow>()) return *draft;
    return DraftRow{};
  };
  EXPECT_TRUE(row().progress) << "the row shows the running upload";

  // A tap on the row starts nothing: one upload reaches the service, and the draft goes with it.
  ASSERT_TRUE(run(home->drafts().retry(draft)).ok());
  ASSERT_TRUE(finishing.wait(30000).ok());
  ASSERT_TRUE(qvtest::waitUntil([&] { return home->state().drafts.isEmpty(); }, 10000));
  EXPECT_EQ(logged("POST", "/api/meetings").size(), 1u);
}

// Scrolled to its end, the list's last row stands clear of the floating buttons; the space for them
// is no row, so that a screen reader meets only rows with a name.
TEST_F(HomeFixture, TheLastRowScrollsClearOfTheFloatingButtonsAndNoRowIsUnnamed) {
  // Fourteen rows and a tip card are more than the window of 900 pixels can hold, so there is
  // something to scroll. The wait for a scroll range above 0 confirms this before the list is
  // moved.
  QList<QJsonObject> meetings;
  for (int i = 0; i < 14; ++i)
    meetings << meeting(QStringLiteral("m%1").arg(i), "ready", {{"title", QStringLiteral("Meeting %1").arg(i)}});
  serve(meetings, {QJsonObject{{"id", "t1"}, {"text", "Star what matters"}}});
  open();
  navigator->show();  // laid out as on screen
  HomeMeetingList* list = HomeScreenTestPeer::list(home);
  ASSERT_TRUE(qvtest::waitUntil([&] { return list->verticalScrollBar()->maximum() > 0; }));
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
  const QModelIndex last = home->model().index(home->model().rowCount() - 1);
  // The last row must be a real meeting. If the space for the buttons were a row of its own, the
  // position check would measure that row instead.
  ASSERT_EQ(home->model().rowAt(last.row())->kind(), HomeRowKind::Meeting);
  // Both positions are brought into the home screen's coordinates, where y grows downwards. The
  // row is clear of the button when its bottom has the smaller y.
  const int lastBottom = list->viewport()->mapTo(home, list->visualRect(last).bottomLeft()).y();
  EXPECT_LT(lastBottom, HomeScreenTestPeer::recordButton(home)->mapTo(home, QPoint(0, 0)).y());

  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list);
  ASSERT_NE(table, nullptr);
  int items = 0;
  for (int i = 0; i < table->childCount(); ++i) {
    QAccessibleInterface* cell = table->child(i);
    // Children in other roles are passed over; only list items stand for rows.
    if (!cell || cell->role() != QAccessible::ListItem) continue;
    ++items;
    EXPECT_FALSE(cell->text(QAccessible::Name).isEmpty()) << "item " << i;
  }
  // The count must match the model exactly, so rows that are scrolled out of view are in the tree
  // as well, and nothing beyond the rows is announced as an item.
  EXPECT_EQ(items, home->model().rowCount());
}

// The keyboard's way to the end of a long list (End, or Down from the row before) leaves the last
// row clear of the floating buttons, on a short window and right to left.
TEST_F(HomeFixture, TheKeyboardBringsTheLastRowClearOfTheFloatingButtons) {
  QList<QJsonObject> meetings;
  for (int i = 0; i < 60; ++i)
    meetings << meeting(QStringLiteral("m%1").arg(i), "ready", {{"title", QStringLiteral("Meeting %1").arg(i)}});
  serve(meetings);
  // The cases vary one thing at a time: a short window, right to left, a wide window, the Down
  // key, and text at twice its size, which makes the buttons taller and so needs more space below
  // the last row.
  const struct {
    const char* language;
    QSize size;
    Qt::Key key;
    double textScale;
  } cases[] = {{"en", {460, 500}, Qt::Key_End, 1.0},
               {"ar", {460, 500}, Qt::Key_End, 1.0},
               {"en", {1280, 800}, Qt::Key_End, 1.0},
               {"en", {460, 900}, Qt::Key_Down, 1.0},
               {"en", {460, 900}, Qt::Key_End, 2.0}};  // taller buttons
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.size.height()) + " x" + std::to_string(c.textScale));
    // Sets theme, language and direction before the screen is made. It does not apply the size,
    // and open() makes the window 460 by 900, so the resize after open() is needed for the other
    // sizes.
    useVariant({"", ui::Theme::Mode::Light, c.language, c.size});
    ui::Theme::setTextScale(c.textScale);
    open();
    navigator->resize(c.size);
    navigator->show();
    QApplication::setActiveWindow(navigator.get());
    HomeMeetingList* list = HomeScreenTestPeer::list(home);
    const QModelIndex last = home->model().index(home->model().rowCount() - 1);
    list->setFocus(Qt::TabFocusReason);
    // Down moves by one row, so the keyboard starts on the row before the last; End needs no such
    // start.
    if (c.key == Qt::Key_Down) list->setCurrentIndex(last.siblingAtRow(last.row() - 1));
    QTest::keyClick(list, c.key);
    ASSERT_EQ(list->currentIndex(), last);
    const int lastBottom = list->viewport()->mapTo(home, list->visualRect(last).bottomLeft()).y();
    EXPECT_LT(lastBottom, HomeScreenTestPeer::recordButton(home)->mapTo(home, QPoint(0, 0)).y());
  }
  // Text scale, theme and language belong to the whole program and not to this screen, and would
  // carry over into the tests after this one.
  ui::Theme::setTextScale(1.0);
  useVariant();
}

// The cards on the list's rows are list items whose own buttons a screen reader reaches and
// presses, and whose controls the Tab key meets before the meeting rows below them.
TEST_F(HomeFixture, TheCardsButtonsAreInTheTreeAndTheTabOrderAboveTheRows) {
  // With two tips a skip count of 0 shows t1. The steps further down take it to 1, which shows t2,
  // and to 2, which leaves remainder 0 and shows t1 again.
  Prefs::setInt("tip_skip", 0);
  Prefs::remove("signin_nudge_dismissed");
  serve({meeting("m1", "ready", {{"title", "Budget review"}})},
        {QJsonObject{{"id", "t1"}, {"text", "Star what matters"}, {"route", "tasks"}},
         QJsonObject{{"id", "t2"}, {"text", "Fold meetings into folders"}}});
  open();
  navigator->show();
  auto t = l10n(home);
  HomeMeetingList* list = HomeScreenTestPeer::list(home);
  ASSERT_EQ(home->model().rows()[0].kind(), HomeRowKind::SignInCard);
  ASSERT_EQ(home->model().rows()[1].kind(), HomeRowKind::TipCard);
  QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(list);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->childCount(), home->model().rowCount());

  // A button of the card on `row`, found by its name below the row's item; its way up leads back
  // to the list.
  const auto buttonOf = [&](int row, const QString& name) -> QAccessibleInterface* {
    QAccessibleInterface* item = tree->child(row);
    if (!item) return nullptr;
    EXPECT_EQ(item->role(), QAccessible::ListItem) << "row " << row;
    EXPECT_EQ(tree->indexOfChild(item), row);
    // Searches the item's subtree level by level, as the button may sit at any depth inside the
    // card.
    QList<QAccessibleInterface*> todo{item};
    while (!todo.isEmpty()) {
      QAccessibleInterface* node = todo.takeFirst();
      if (node->role() == QAccessible::Button && node->text(QAccessible::Name) == name) {
        // Climbs from the button until the parent is the row's item. A broken chain ends in null
        // and fails the check: a screen reader that starts at the focused button needs this way up
        // to find the row.
        QAccessibleInterface* up = node;
        while (up && up->parent() != item) up = up->parent();
        EXPECT_TRUE(up) << name.toStdString() << " does not lead back to its row";
        EXPECT_EQ(item->parent(), tree);
        EXPECT_TRUE(node->state().focusable) << name.toStdString();
        return node;
      }
      for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* c = node->child(i)) todo << c;
    }
    ADD_FAILURE() << "no button " << name.toStdString() << " on row " << row;
    return nullptr;
  };
  EXPECT_EQ(tree->child(0)->text(QAccessible::Name), t->keepMeetingsSafeTitle());
  EXPECT_EQ(tree->child(1)->text(QAccessible::Name), "Star what matters");
  EXPECT_TRUE(buttonOf(0, t->keepMeetingsSafeTitle()));
  EXPECT_TRUE(buttonOf(1, "Star what matters")) << "a tip that leads somewhere opens by its card";
  QAccessibleInterface* meetingRow = tree->child(home->model().rowCount() - 1);
  ASSERT_TRUE(meetingRow);
  EXPECT_TRUE(meetingRow->text(QAccessible::Name).startsWith("Budget review"));
  EXPECT_EQ(meetingRow->role(), QAccessible::ListItem);

  // Tab: the sign-in card, its Dismiss, the tip card, its Next tip, then the folder chips below
  // them, then the rows.
  QList<QWidget*> stops;
  QWidget* chips = HomeScreenTestPeer::folderChips(home);
  QWidget* beforeRows = list->previousInFocusChain();
  // Walks back along the focus chain to the nearest visible control that Tab stops at. The chain
  // is a ring, so arriving at the list again ends the walk if there is no such control.
  while (beforeRows != list && !((beforeRows->focusPolicy() & Qt::TabFocus) && beforeRows->isVisible()))
    beforeRows = beforeRows->previousInFocusChain();
  const auto inChips = [&](QWidget* w) { return w == chips || chips->isAncestorOf(w); };
  if (chips->isVisible()) EXPECT_TRUE(inChips(beforeRows)) << "the chips come right before the rows";
  // Collects the Tab stops in front of the list, skipping the chips. The walk goes backwards and
  // each stop is prepended, so the result reads in Tab order. It ends at the first control outside
  // the list's viewport, because the cards sit inside it; that control comes first in the result
  // and mid(1) drops it below.
  for (QWidget* w = list->previousInFocusChain(); w != list; w = w->previousInFocusChain())
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && !inChips(w)) {
      stops.prepend(w);
      if (!list->viewport()->isAncestorOf(w)) break;  // the control before the cards
    }
  QStringList names;
  for (QWidget* w : stops.mid(1)) names << w->accessibleName();
  EXPECT_EQ(names, (QStringList{t->keepMeetingsSafeTitle(), t->dismiss(), "Star what matters", t->nextTip()}));

  // Pressed as a screen reader does: the tip steps on, and its new card is reached the same way.
  QAccessibleInterface* next = buttonOf(1, t->nextTip());
  ASSERT_TRUE(next && next->actionInterface());
  next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(qvtest::waitUntil([&] { return home->state().tip && home->state().tip->id == "t2"; }));
  EXPECT_EQ(tree->child(1)->text(QAccessible::Name), "Fold meetings into folders");
  EXPECT_TRUE(buttonOf(1, t->nextTip()));
  // Looked up again because the tip has changed in the meantime; the sign-in card is still on row
  // 0.
  QAccessibleInterface* dismiss = buttonOf(0, t->dismiss());
  ASSERT_TRUE(dismiss && dismiss->actionInterface());
  dismiss->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(qvtest::waitUntil([&] { return !home->state().showSignInNudge; }));
  EXPECT_EQ(tree->childCount(), home->model().rowCount());
  // With the sign-in card gone the tip moves up from row 1 to row 0, and the tree must follow the
  // model without being queried anew.
  EXPECT_EQ(tree->child(0)->text(QAccessible::Name), "Fold meetings into folders");

  // From the keyboard: Space on Next tip brings the next tip, the keyboard on its Next tip.
  navigator->activateWindow();
  // A widget gets the keyboard focus only in an active window, and the check after the key press
  // depends on it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(navigator.get()));
  auto* card = qobject_cast<TipCard*>(list->indexWidget(home->model().index(0)));
  ASSERT_TRUE(card);
  HomeCardsTestPeer::closeButton(card)->setFocus(Qt::TabFocusReason);
  QTest::keyClick(HomeCardsTestPeer::closeButton(card), Qt::Key_Space);
  ASSERT_TRUE(qvtest::waitUntil([&] { return home->state().tip->id == "t1"; }));
  // The next tip comes with a card of its own, so the focus is expected on the close button of the
  // card that shows now and not on the one that was pressed.
  auto* shown = qobject_cast<TipCard*>(list->indexWidget(home->model().index(0)));
  ASSERT_TRUE(shown);
  EXPECT_TRUE(qvtest::waitUntil([&] { return QApplication::focusWidget() == HomeCardsTestPeer::closeButton(shown); }))
      << QApplication::focusWidget();

  // A meeting row is pressed as a tap.
  QList<int> tapped;
  QObject::connect(list, &HomeMeetingList::rowTapped, home, [&](int row) { tapped << row; });
  const int last = home->model().rowCount() - 1;
  QAccessibleInterface* row = tree->child(last);
  ASSERT_TRUE(row && row->actionInterface());
  // The press goes through the list's own rowTapped signal, the path a tap takes, and has to name
  // the right row once.
  row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(tapped, QList<int>{last});
}

// ---- renderings ----------------------------------------------------------------------------

namespace {

// Meetings from the newest start to the oldest, with a row for many of the looks a row can have.
// The parts c, b and a form a chain through parent_id. The id "f1" is a placeholder: one meeting
// has it as a suggested folder, another as the folder it was filed in automatically. Entries
// without started_at get the 5 March of meeting().
QList<QJsonObject> sampleMeetings() {
  return {
      meeting("p1", "processing", {{"title", "Design review"}, {"eta_seconds", 400}}),
      meeting("p2", "processing", {{"title", "Board call"}, {"processing_tier", "later"}}),
      meeting("c", "ready",
              {{"title", "Weekly sync, part three"}, {"parent_id", "b"}, {"duration_sec", 1830}, {"bookmarked", true}}),
      meeting("b", "ready",
              {{"title", "Weekly sync, part two"}, {"parent_id", "a"}, {"started_at", "2026-03-02T09:30:00Z"}}),
      meeting("a", "ready", {{"title", "Weekly sync"}, {"started_at", "2026-03-01T09:30:00Z"}}),
      meeting("s", "ready",
              {{"title", "Customer interview with a very long title that does not fit on one line"},
               {"duration_sec", 2700},
               {"folder_suggested", "f1"},
               {"started_at", "2026-02-27T15:00:00Z"}}),
      meeting("e", "error", {{"title", "Broken upload"}, {"started_at", "2026-02-26T08:00:00Z"}}),
      meeting("f", "ready",
              {{"title", "Hiring loop"},
               {"folder_id", "f1"},
               {"folder_auto", true},
               {"duration_sec", 900},
               {"started_at", "2026-02-25T08:00:00Z"}}),
  };
}

}  // namespace

TEST_F(HomeFixture, Renderings) {
  run(api().folders().createFolder("Clients"));
  const auto folders = run(api().folders().listFolders());
  ASSERT_TRUE(folders.ok());
  QList<QJsonObject> meetings = sampleMeetings();
  // The service chooses the folder's id itself, so the placeholder "f1" is replaced by the real
  // one; otherwise the rows would point to a folder that the loaded list does not have.
  for (auto& m : meetings) {
    if (m.value("folder_suggested") == "f1") m["folder_suggested"] = folders.value->at(0).id;
    if (m.value("folder_id") == "f1") m["folder_id"] = folders.value->at(0).id;
  }
  const QJsonObject kept{
      {"id", "L1"}, {"title", "Kept on this computer"}, {"started_at", "2026-03-03T10:00:00Z"}, {"duration_sec", 600}};
  Prefs::remove("signin_nudge_dismissed");
  const QList<QJsonObject> tips = {
      QJsonObject{{"id", "t1"},
                  {"text", "Tap the star on a meeting to find it again from the chip at the top."},
                  {"route", "tasks"}}};

  for (const auto& v : kRenderVariants) {
    useVariant(v);

    // The pass before has stored this meeting, and the picture of the empty screen must not
    // contain it.
    LocalStore::instance().remove("L1");
    serve({});
    open();
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_home_empty%1").arg(v.suffix), v.size);

    LocalStore::instance().save(kept);
    serve(meetings, tips);
    reload();
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_home_meetings%1").arg(v.suffix), v.size);
    // Scrolled to the end: the last row stands clear of the floating buttons.
    HomeScreenTestPeer::list(home)->verticalScrollBar()->setValue(
        HomeScreenTestPeer::list(home)->verticalScrollBar()->maximum());
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_home_meetings_end%1").arg(v.suffix), v.size);
    HomeScreenTestPeer::list(home)->verticalScrollBar()->setValue(0);

    // Selecting from outside the list is enough to bring up the selection bar. It is cleared after
    // the picture, so the next step starts from the ordinary screen.
    home->selection().toggle("c");
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_home_selection%1").arg(v.suffix), v.size);
    home->selection().clear();

    svc().clearScripts();
    svc().forceResponse("GET", "/api/meetings", 500, "{}");
    // The error view shows only while there is no list at all, so all sources of one must go, in
    // this order: the screen first, then its pending cache writes, then the file. Removing the
    // file before the writes are finished could let a late write bring it back.
    navigator.reset();
    HomeScreenTestPeer::finishHomeCacheWrites();
    QFile::remove(HomeScreenTestPeer::homeCacheFile());
    open(false);
    ASSERT_TRUE(qvtest::waitUntil([&] { return HomeScreenTestPeer::body(home) == HomeBody::ErrorView; }, 10000));
    qvtest::renderToPng(navigator.get(), QStringLiteral("home_home_error%1").arg(v.suffix), v.size);
  }
  useVariant();
}

// Service text keeps its own reading direction: English titles and tip in an Arabic window, Arabic
// and Hebrew titles, folder and tip in an English window.
TEST_F(HomeFixture, MixedDirectionRenderings) {
  run(api().folders().createFolder(QStringLiteral(u"عملاء")));
  const auto folders = run(api().folders().listFolders());
  ASSERT_TRUE(folders.ok());
  const QJsonValue folder = folders.value->at(0).id;
  // Builds the same three rows for each language: a plain one, one with a suggested folder and one
  // filed automatically, so text next to the folder's Arabic name appears in both window
  // directions.
  const auto rows = [&](const QString& first, const QString& second, const QString& third) {
    return QList<QJsonObject>{
        meeting("a", "ready", {{"title", first}, {"duration_sec", 1830}, {"started_at", "2026-03-02T09:30:00Z"}}),
        meeting("b", "ready",
                {{"title", second},
                 {"duration_sec", 2700},
                 {"folder_suggested", folder},
                 {"started_at", "2026-03-01T09:30:00Z"}}),
        meeting("c", "ready",
                {{"title", third},
                 {"folder_id", folder},
                 {"folder_auto", true},
                 {"duration_sec", 900},
                 {"started_at", "2026-02-27T15:00:00Z"}})};
  };
  const auto tip = [](const QString& text) {
    return QList<QJsonObject>{{{"id", "t1"}, {"text", text}, {"route", "tasks"}}};
  };
  struct Case {
    const RenderVariant& variant;
    QList<QJsonObject> meetings;
    QList<QJsonObject> tips;
    const char* name;
  };
  // Several texts end in a full stop, a bracket or a question mark, and one tip starts with a
  // digit. Such characters take their side from the direction of the text around them, so a title
  // laid out in the window's direction instead of its own shows them at the wrong end.
  const Case cases[] = {
      {kRenderVariants[2],
       rows("Budget review (draft).", "Quarterly planning with the regional sales teams and finance",
            "Hiring loop: 3 candidates?"),
       tip("5 action items are still open."), "home_home_mixed_ar"},
      {kRenderVariants[0],
       rows(QStringLiteral(u"مراجعة الميزانية (مسودة)."),
            QStringLiteral(u"ישיבת צוות: תכנון רבעוני עם צוותי המכירות והכספים"),
            QStringLiteral(u"مقابلات التوظيف: 3 مرشحين؟")),
       tip(QStringLiteral(u"لا تزال 5 مهام مفتوحة.")), "home_home_mixed_en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useVariant(c.variant);
    // The screen of the case before ends before the answers change, so it cannot load the next
    // case's list.
    navigator.reset();
    serve(c.meetings, c.tips);
    open();
    qvtest::renderToPng(navigator.get(), QString::fromLatin1(c.name), c.variant.size);
  }
  // Puts the light theme, English and left to right back for the tests that follow.
  useVariant();
}
