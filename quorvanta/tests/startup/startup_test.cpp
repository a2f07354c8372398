#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLineEdit>
#include <QLockFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <limits>


#include <QPointer>

#include "app/app_routes.h"
#include "app/framework_errors.h"
#include "app/quorvanta_app.h"
#include "app/root_gate.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "engine/method_channel.h"
#include "engine/task_runner.h"
#include "features/app_context.h"
#include "features/auth/sign_in_gate_screen.h"
#include "features/auth/sign_in_sheet.h"
#include "features/home/home_cards.h"
#include "features/home/home_screen.h"
#include "features/recording/recording_files.h"
#include "features/recording/recording_recovery.h"
#include "features/recording_session.h"
#include "features/settings/font_prefs.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_tiles.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "platform/deep_links.h"
#include "platform/kestrune.h"
#include "store/folders.h"
#ifndef Q_OS_WIN
#include "platform/single_instance.h"
#endif
#include "store/recording_journal.h"
#include "tests/settings/settings_screen_test_peer.h"
#include "tests/startup/sign_in_gate_screen_test_peer.h"
#include "tests/startup/sign_in_methods_test_peer.h"
#include "tests/support/api_fixture.h"
#include "tests/support/context_notifications.h"
#include "tests/support/held_server.h"
#include "tests/support/screen_variants.h"
#include "ui/kit.h"

using apitest::ApiFixture;
using apitest::run;

namespace {

// The system the reports name: the one the tests run on.
#ifdef Q_OS_WIN
const QString kThisPlatform = QStringLiteral("windows");
#else
const QString kThisPlatform = QStringLiteral("linux");
#endif

const QString kSignedInBefore = QStringLiteral("signed_in_before");

std::string en(QString (AppLocalizations::*text)() const) {
  auto t = lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
  return ((*t).*text)().toStdString();
}

std::string shownMessage(QWidget* w) {
  auto* bar = ui::MessageBar::current(w);
  return bar ? bar->text().toStdString() : std::string("<none>");
}

class StartupTest : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    setInterfaceLocale(AppLocale{QStringLiteral("en"), {}, {}});
    // The test program's handler, which fails a test that reaches a screen's stand-in wiring.
    _programHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(_programHandler);
    // The application's window with its services, which a gate made before it is placed finds
    // (as the app's root gate finds the window's).
    _appWindow = std::make_unique<QWidget>();
    AppContext::install(_appWindow.get(), AppContext::shipped());
  }
  void TearDown() override {
    _appWindow.reset();
    ApiFixture::TearDown();
  }

  // Waits for the gate's decision.
  static void decide(RootGate& gate) {
    ASSERT_TRUE(qvtest::waitUntil([&] { return gate.gate().has_value(); }, 10000));
  }

  // A client pointed at a port where nothing listens.
  void goOffline() { api().session().setBaseUrl(QStringLiteral("http://127.0.0.1:1")); }

  size_t count(std::string_view method, std::string_view path) { return logged(method, path).size(); }

  // Waits for a client event, and for the client to have nothing more under way, so that a second
  // one that must not come would have come; the one event's body (empty when there was none or more
  // than one).
  QJsonObject theOneClientEvent() {
    qvtest::waitUntil([&] { return count("POST", "/api/client-events") > 0; });
    EXPECT_TRUE(apitest::waitUntilClientIdle());
    const auto events = logged("POST", "/api/client-events");
    EXPECT_EQ(events.size(), 1u);
    if (events.size() != 1) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(events[0].body)).object();
  }

  void removeErrorHooks() {
    qInstallMessageHandler(_programHandler);
    setUncaughtErrorHandler({});
  }

 private:
  QtMessageHandler _programHandler = nullptr;
  std::unique_ptr<QWidget> _appWindow;
};

}  // namespace

TEST(NeedsGate, DecidesFromHistoryAccountAndReachability) {
  const QJsonObject anonymous{{"id", "u1"}, {"email", QJsonValue::Null}};
  const QJsonObject noEmailKey{{"id", "u1"}};
  const QJsonObject emptyEmail{{"email", ""}};
  const QJsonObject signedIn{{"email", "ann@example.com"}};
  struct Case {
    bool before;
    std::optional<QJsonObject> account;
    bool reachable;
    bool gate;
  };
  const Case cases[] = {
      {false, std::nullopt, false, true}, {true, std::nullopt, false, false}, {false, signedIn, false, true},
      {true, signedIn, false, false},     {true, anonymous, true, true},      {false, anonymous, true, true},
      {true, noEmailKey, true, true},     {false, emptyEmail, true, false},   {false, signedIn, true, false},
      {true, std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    const std::optional<qv::AccountProfile> account =
        c.account ? std::optional(qv::AccountProfile::fromJson(*c.account)) : std::nullopt;
    EXPECT_EQ(needsGate(c.before, account, c.reachable), c.gate);
  }
}

TEST_F(StartupTest, FirstStartWithoutConnectionShowsTheGateWithItsNoConnectionCard) {
  goOffline();
  RootGate gate;
  decide(gate);
  EXPECT_EQ(gate.gate(), true);
  EXPECT_TRUE(gate.offline());
  auto* screen = qobject_cast<SignInGateScreen*>(gate.currentPage());
  ASSERT_TRUE(screen);
  EXPECT_TRUE(SignInGateScreenTestPeer::offline(screen));
  qvtest::renderToPng(&gate, "sign_in_gate_offline");
}

// The gate gives the keyboard to its first control, and the focus is drawn before any key is pressed.
TEST_F(StartupTest, TheGateStartsWithItsFirstControlFocusedAndDrawn) {
  qvtest::inEveryLook([&](const qvtest::Look& look) {
    SCOPED_TRACE(look.suffix);
    RootGate gate;
    gate.setLayoutDirection(QString::fromLatin1(look.language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
    gate.resize(look.size);
    gate.show();
    gate.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gate));
    decide(gate);
    auto* screen = qobject_cast<SignInGateScreen*>(gate.currentPage());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(qvtest::waitUntil([&] { return screen->isAncestorOf(QApplication::focusWidget()); }));
    QWidget* first = QApplication::focusWidget();
    EXPECT_EQ(qobject_cast<QAbstractButton*>(first)->text(), l10n(screen)->continueWithGoogle());
    ASSERT_TRUE(qvtest::waitUntil([&] {
      QWidget* ring = ui::focusRingOf(&gate);
      return ring && ring->isVisible() && ring->geometry().contains(QRect(first->mapTo(&gate, QPoint()), first->size()));
    }));
    qvtest::renderToPng(&gate, QStringLiteral("sign_in_gate_first_focus%1").arg(QLatin1String(look.suffix)), look.size);
  });
}

TEST_F(StartupTest, WithoutConnectionAComputerThatSignedInBeforeOpensTheHomeScreen) {
  Prefs::setBool(kSignedInBefore, true);
  goOffline();
  RootGate gate;
  AppContext::install(&gate, AppContext::shipped());  // as on the app's window
  decide(gate);
  EXPECT_EQ(gate.gate(), false);
  EXPECT_TRUE(qobject_cast<HomeScreen*>(gate.currentPage()));
}

TEST_F(StartupTest, AnAnonymousAccountOnlineSeesTheGateWithoutTheCard) {
  RootGate gate;
  decide(gate);
  EXPECT_EQ(gate.gate(), true);
  EXPECT_FALSE(gate.offline());
  qvtest::renderToPng(&gate, "sign_in_gate");
}

TEST_F(StartupTest, AServiceFailureOnTheAccountCountsAsNoConnection) {
  svc().forceResponse("GET", "/api/me", 500, R"({"error":"boom"})");
  RootGate gate;
  decide(gate);
  EXPECT_EQ(gate.gate(), true);
  EXPECT_TRUE(gate.offline());
  EXPECT_FALSE(Prefs::contains(kSignedInBefore));
}

TEST_F(StartupTest, LinksCaughtWhileTheGateShowsReachTheHomeScreenInOrder) {
  RootGate gate;
  AppContext::install(&gate, AppContext::shipped());                                  // as on the app's window
  DeepLinks::instance()->deliverForTest(QStringLiteral("quorvanta://record?early"));  // first splash
  decide(gate);
  ASSERT_EQ(gate.gate(), true);
  DeepLinks::instance()->deliverForTest(QStringLiteral("quorvanta://share/abc"));
  DeepLinks::instance()->deliverForTest(QStringLiteral("quorvanta://record"));
  qvtest::waitUntil([&] { return gate.bufferedLinks().size() == 2; });

  run(QCoro::Task<>(gate._onSignedIn()));
  EXPECT_EQ(gate.gate(), false);
  EXPECT_TRUE(Prefs::getBool(kSignedInBefore));
  auto* home = qobject_cast<HomeScreen*>(gate.currentPage());
  ASSERT_TRUE(home);
  EXPECT_EQ(home->pendingLinks(), (QStringList{"quorvanta://share/abc", "quorvanta://record"}));

  // Once open, links are no longer captured by the gate.
  DeepLinks::instance()->deliverForTest(QStringLiteral("quorvanta://late"));
  qvtest::runQueued();
  EXPECT_TRUE(gate.bufferedLinks().isEmpty());
}

TEST_F(StartupTest, SigningOutBringsTheGateBackAndForgetsTheHistory) {
  Prefs::setBool(kSignedInBefore, true);
  appRoutes(nullptr).signedOut();
  qvtest::runQueued();
  EXPECT_TRUE(Prefs::contains(kSignedInBefore)) << "no root gate is mounted: nothing is forgotten";
  goOffline();
  Routes routes;
  {
    RootGate gate;
    AppContext::install(&gate, AppContext::shipped());  // as on the app's window
    routes = appRoutes(&gate);
    decide(gate);
    ASSERT_EQ(gate.gate(), false);
    // Settings report the sign-out through the app's route, which reaches the gate.
    routes.signedOut();
    ASSERT_TRUE(qvtest::waitUntil([&] { return gate.gate() == true; }));
    EXPECT_EQ(gate.gate(), true);
    EXPECT_FALSE(gate.offline());
    EXPECT_FALSE(Prefs::contains(kSignedInBefore));
  }
  // A later start without a connection shows the gate.
  RootGate again;
  decide(again);
  EXPECT_EQ(again.gate(), true);
  // The route does not outlive its gate: a sign-out now reaches neither it nor the new one.
  Prefs::setBool(kSignedInBefore, true);
  routes.signedOut();
  qvtest::runQueued();
  EXPECT_TRUE(Prefs::contains(kSignedInBefore));
  EXPECT_EQ(again.gate(), true);
}

namespace {

// Notifications that write down, each time they are told that the account changed, the account
// signed in at that moment.
class AccountWatch final : public Notifications {
 public:
  QStringList told;
  void accountChanged() override { told << Api::instance().session().signedInAccount(); }
};

// The sign-in form of the sheet open in `window`; none while no sign-in sheet is open (a sheet that
// closed may still be there, with its form).
SignInMethods* openSignInForm(QWidget* window) {
  for (auto* overlay : window->findChildren<ui::Overlay*>())
    if (overlay->isOpen())
      if (auto* form = overlay->findChild<SignInMethods*>()) return form;
  return nullptr;
}

// Signs in with an e-mail code through the sign-in form open in `window`.
void signInThroughTheForm(QWidget* window, const QString& email, quorvanta::service::Service& service) {
  SignInMethods* form = nullptr;
  ASSERT_TRUE(qvtest::waitUntil([&] { return (form = openSignInForm(window)) != nullptr; }));
  form->emailField()->setText(email);
  emit form->emailField()->submitted();
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return SignInMethodsTestPeer::codeSent(form) && !SignInMethodsTestPeer::busy(form); }, 10000));
  const auto code = service.lastOtpCode(email.toStdString());
  ASSERT_TRUE(code);
  SignInMethodsTestPeer::codeField(form)->setText(QString::fromStdString(*code));
  emit SignInMethodsTestPeer::codeField(form)->submitted();
}

}  // namespace

// Every change of the account signed in, wherever it happens, reaches the notifications of the
// window at once (before the step that made it has ended), so that the reminders of the account
// signed in come at their time and another's wait.
TEST_F(StartupTest, EveryChangeOfAccountReachesTheNotificationsAtOnce) {
  // Lives on as the app's notifications do: what home set going (its reminders, which first wait
  // seconds for their turn) still reaches them after this test.
  static AccountWatch watch;
  watch.told.clear();
  Navigator window;
  AppContext context = AppContext::shipped();
  context.notifications = &watch;
  AppContext::install(&window, context);
  Routes::install(&window, appRoutes());
  window.resize(460, 900);
  window.show();
  registerDevice();
  ASSERT_TRUE(watch.told.isEmpty()) << "the device's anonymous identity is no account";
  // An anonymous identity with a meeting: home offers its sign-in card.
  Prefs::remove(QStringLiteral("signin_nudge_dismissed"));
  svc().forceResponse("GET", "/api/meetings", 200,
                      R"({"meetings":[{"id":"m1","status":"ready","title":"Weekly","started_at":"2026-03-05T09:30:00Z"}]})");
  auto* home = new HomeScreen(QStringList());
  window.setRoot(home);

  const auto signedIn = [&] { return api().session().signedInAccount(); };
  const auto sheetClosed = [&] { return openSignInForm(&window) == nullptr; };
  struct Change {
    const char* where;
    std::function<void()> make;  // returns once the change has been made
    bool toAnAccount;
  };
  const QList<Change> changes = {
      {"a sign-in from home's sign-in card",
       [&] {
         SignInCard* card = nullptr;
         ASSERT_TRUE(qvtest::waitUntil([&] { return (card = home->findChild<SignInCard*>()) != nullptr; }, 10000));
         emit card->findChild<ui::Card*>()->clicked();
         signInThroughTheForm(&window, QStringLiteral("ada@example.com"), svc());
         ASSERT_TRUE(qvtest::waitUntil(sheetClosed, 10000));
       },
       true},
      {"a sign-out", [&] { ASSERT_TRUE(run(api().account().signOut()).ok()); }, false},
      {"a sign-in from the account row of settings",
       [&] {
         auto* settings = new SettingsScreen;
         spawn([](Navigator* navigator, Page* page) -> QCoro::Task<> { co_await navigator->push(page); }(&window,
                                                                                                          settings));
         SettingsTile* row = SettingsScreenTestPeer::row(settings, SettingsScreenTestPeer::Row::Account);
         ASSERT_TRUE(qvtest::waitUntil([&] { return SettingsScreenTestPeer::me(settings).has_value(); }));
         emit row->clicked();
         signInThroughTheForm(&window, QStringLiteral("bob@example.com"), svc());
         ASSERT_TRUE(qvtest::waitUntil(sheetClosed, 10000));
       },
       true},
      {"a refused token replaced by a new registration",
       [&] {
         svc().revokeAllTokens();
         ASSERT_TRUE(run(api().account().getMe()).ok());
       },
       false},
      {"a sign-in on the gate's form, as the gate sends it",
       [&] {
         ASSERT_TRUE(run(api().account().otpRequest(QStringLiteral("cleo@example.com"))).ok());
         const auto code = svc().lastOtpCode("cleo@example.com");
         ASSERT_TRUE(code);
         ASSERT_TRUE(
             run(api().account().otpVerify(QStringLiteral("cleo@example.com"), QString::fromStdString(*code))).ok());
       },
       true},
      {"the account deleted", [&] { ASSERT_TRUE(run(api().account().deleteAccount()).ok()); }, false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.where);
    const qsizetype before = watch.told.size();
    change.make();
    ASSERT_EQ(watch.told.size(), before + 1) << "told once, when it happened";
    EXPECT_EQ(watch.told.last(), signedIn());
    EXPECT_EQ(watch.told.last().isEmpty(), !change.toAnAccount);
  }

  // The identity restored at a start: the account signed in before is told once it is read.
  ASSERT_TRUE(run(api().account().otpRequest(QStringLiteral("dan@example.com"))).ok());
  const auto code = svc().lastOtpCode("dan@example.com");
  ASSERT_TRUE(code);
  ASSERT_TRUE(run(api().account().otpVerify(QStringLiteral("dan@example.com"), QString::fromStdString(*code))).ok());
  const QString dan = signedIn();
  api().session().resetState();  // as a new run of the program
  watch.told.clear();
  ASSERT_TRUE(run(api().session().init()).ok());
  EXPECT_EQ(watch.told, QStringList{dan});
}

TEST_F(StartupTest, AnUnawaitedFailureIsReportedOnceAsZoneError) {
  registerDevice();
  installErrorHooks();
  spawn([]() -> QCoro::Task<> {
    co_await sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("kaboom");
  }());
  const QJsonObject body = theOneClientEvent();
  EXPECT_EQ(body["kind"].toString(), "zone_error");
  EXPECT_EQ(body["message"].toString(), "kaboom");
  EXPECT_EQ(body["context"].toObject()["platform"].toString(), kThisPlatform);
  removeErrorHooks();
}

TEST_F(StartupTest, TheFormSendsATrimmedLowerCaseAddressAndSignsInWithTheCode) {
  registerDevice();
  bool signedIn = false;
  SignInMethods form([&] { signedIn = true; });
  AppContext::install(&form, AppContext::shipped());  // as on the app's window
  form.resize(400, 500);

  // Without "@": a message and no request.
  form.emailField()->setText(QStringLiteral("ann.example.com"));
  run(SignInMethodsTestPeer::sendCode(&form));
  EXPECT_EQ(shownMessage(&form), en(&AppLocalizations::enterEmailFirst));
  EXPECT_EQ(count("POST", "/api/auth/*"), 0u);

  form.emailField()->setText(QStringLiteral("  Ann@Example.COM "));
  run(SignInMethodsTestPeer::sendCode(&form));
  ASSERT_TRUE(SignInMethodsTestPeer::codeSent(&form));
  const auto codeRequests = svc().requests();
  ASSERT_FALSE(codeRequests.empty());
  EXPECT_NE(codeRequests.back().body.find("\"ann@example.com\""), std::string::npos);
  EXPECT_NE(form.findChildren<QLabel*>().size(), 0);
  bool lineShown = false;
  for (auto* label : form.findChildren<QLabel*>())
    lineShown |= label->text().contains(QStringLiteral("ann@example.com"));
  EXPECT_TRUE(lineShown);

  // Five characters: a message and no request.
  svc().clearRequests();
  SignInMethodsTestPeer::codeField(&form)->setText(QStringLiteral("12345"));
  run(SignInMethodsTestPeer::verifyCode(&form));
  EXPECT_EQ(shownMessage(&form), en(&AppLocalizations::enterSixDigitCode));
  EXPECT_TRUE(svc().requests().empty());

  // Another address: the address stays, the code goes.
  SignInMethodsTestPeer::useDifferentEmail(&form);
  EXPECT_FALSE(SignInMethodsTestPeer::codeSent(&form));
  EXPECT_EQ(form.emailField()->text(), QStringLiteral("  Ann@Example.COM "));
  EXPECT_TRUE(SignInMethodsTestPeer::codeField(&form)->text().isEmpty());
  run(SignInMethodsTestPeer::sendCode(&form));
  ASSERT_TRUE(SignInMethodsTestPeer::codeSent(&form));

  // The code is verified; Enter during the request starts no second one.
  svc().clearRequests();
  const std::string code = svc().lastOtpCode("ann@example.com").value_or("");
  ASSERT_EQ(code.size(), 6u);
  SignInMethodsTestPeer::codeField(&form)->setText(QString::fromStdString(code));
  apitest::Running<void> verifying(SignInMethodsTestPeer::verifyCode(&form));
  EXPECT_TRUE(SignInMethodsTestPeer::busy(&form));
  emit SignInMethodsTestPeer::codeField(&form)->submitted();
  ASSERT_TRUE(qvtest::waitUntil([&] { return signedIn; }, 10000));
  EXPECT_EQ(count("POST", "/api/auth/otp/verify"), 1u);
}

// This build has no Google account facility: the user is told it is not enabled (not to try
// again), and the failure is reported.
TEST_F(StartupTest, GoogleSignInFailsOnThisPlatformAndIsReported) {
  registerDevice();
  SignInMethods form([] {});
  AppContext::install(&form, AppContext::shipped());  // as on the app's window
  run(SignInMethodsTestPeer::google(&form));
  EXPECT_EQ(shownMessage(&form), en(&AppLocalizations::googleSignInNotEnabled));
  EXPECT_FALSE(SignInMethodsTestPeer::busy(&form));
  ASSERT_TRUE(qvtest::waitUntil([&] { return count("POST", "/api/client-events") == 1; }));
  const auto body =
      QJsonDocument::fromJson(QByteArray::fromStdString(logged("POST", "/api/client-events")[0].body)).object();
  EXPECT_EQ(body["kind"].toString(), "sign_in_failed");
  EXPECT_EQ(body["context"].toObject()["provider"].toString(), "google");
  EXPECT_EQ(body["context"].toObject()["error_code"].toString(), "MissingPluginException");
  EXPECT_EQ(googleErrorCode("PlatformException", "PlatformException(sign_in_failed, ApiException: 10)"),
            "ApiException:10");
  EXPECT_TRUE(googleNotEnabled("ApiException:10"));
  EXPECT_FALSE(googleNotEnabled("PlatformException")) << "a failure worth another try";
}

TEST_F(StartupTest, TheSheetWithoutAReasonHasNoNotNowAndSwipingAwayAnswersFalse) {
  QWidget window;
  window.resize(460, 900);
  window.show();
  apitest::Running<bool> sheet(showSignInSheet(&window));
  auto* overlay = window.findChild<ui::BottomSheet*>();
  ASSERT_TRUE(overlay);
  const auto notNow = en(&AppLocalizations::notNow);
  for (auto* button : overlay->findChildren<ui::Button*>()) EXPECT_NE(button->text().toStdString(), notNow);
  ASSERT_TRUE(qvtest::waitForAnimations());  // the sheet has risen
  qvtest::renderToPng(&window, "sign_in_sheet");
  overlay->dismiss();
  const auto outcome = sheet.wait();
  ASSERT_TRUE(outcome.ok());
  EXPECT_FALSE(*outcome.value);
}

TEST_F(StartupTest, ARequestThatFailsAfterTheSheetClosedFindsNoForm) {
  registerDevice();
  apitest::HeldServer server;
  api().session().setBaseUrl(server.baseUrl());
  for (const bool codeStep : {false, true}) {
    SCOPED_TRACE(codeStep ? "verifying the code" : "sending the code");
    QWidget window;
    AppContext::install(&window, AppContext::shipped());  // as on the app's window
    window.resize(460, 900);
    window.show();
    apitest::Running<bool> sheet(showSignInSheet(&window));
    auto* overlay = window.findChild<ui::BottomSheet*>();
    ASSERT_TRUE(overlay);
    QPointer<SignInMethods> form = overlay->findChild<SignInMethods*>();
    ASSERT_TRUE(form);
    form->emailField()->setText(QStringLiteral("ann@example.com"));
    if (codeStep) {
      apitest::Running<void> sending(SignInMethodsTestPeer::sendCode(form));
      ASSERT_TRUE(qvtest::waitUntil([&] { return server.held() == 1; }));
      server.answer(200, "{}");
      ASSERT_TRUE(sending.wait().ok());
      ASSERT_TRUE(SignInMethodsTestPeer::codeSent(form));
      SignInMethodsTestPeer::codeField(form)->setText(QStringLiteral("123456"));
    }
    apitest::Running<void> request(codeStep ? SignInMethodsTestPeer::verifyCode(form)
                                            : SignInMethodsTestPeer::sendCode(form));
    ASSERT_TRUE(qvtest::waitUntil([&] { return server.held() == 1; }));
    overlay->dismiss();
    ASSERT_TRUE(sheet.wait().ok());
    ASSERT_TRUE(qvtest::waitUntil([&] { return form.isNull(); }));
    // The failure arrives once the sheet and its form are gone.
    server.answer(codeStep ? 401 : 500, R"({"error":"refused"})");
    const auto& outcome = request.wait();
    ASSERT_TRUE(outcome.finished);
    EXPECT_TRUE(!outcome.error || isOwnerGone(outcome.error)) << apitest::describe(outcome.error);
  }
}

TEST_F(StartupTest, TextSizeAcceptsOnlyItsThreeKeys) {
  FontPrefs::resetForTest();
  Prefs::setString(QStringLiteral("font_size"), QStringLiteral("huge"));
  run(FontPrefs::load());
  EXPECT_EQ(FontPrefs::size(), "small");

  Prefs::setString(QStringLiteral("font_size"), QStringLiteral("medium"));
  run(FontPrefs::load());
  EXPECT_EQ(FontPrefs::size(), "medium");

  run(FontPrefs::set(QStringLiteral("gigantic")));
  EXPECT_EQ(FontPrefs::size(), "medium");
  EXPECT_EQ(Prefs::getString(QStringLiteral("font_size")), "medium");

  Prefs::remove(QStringLiteral("font_size"));
  run(FontPrefs::set(QStringLiteral("medium")));  // the current key is stored all the same
  EXPECT_EQ(Prefs::getString(QStringLiteral("font_size")), "medium");
  FontPrefs::resetForTest();
}

TEST_F(StartupTest, AWrongCodeStaysOnTheCodeStep) {
  registerDevice();
  SignInMethods form([] { FAIL() << "not signed in with a wrong code"; });
  AppContext::install(&form, AppContext::shipped());  // as on the app's window
  form.emailField()->setText(QStringLiteral("bo@example.com"));
  run(SignInMethodsTestPeer::sendCode(&form));
  ASSERT_TRUE(SignInMethodsTestPeer::codeSent(&form));
  const std::string code = svc().lastOtpCode("bo@example.com").value_or("000000");
  const QString wrong = QString::number((std::stoi(code) + 1) % 1000000).rightJustified(6, '0');
  SignInMethodsTestPeer::codeField(&form)->setText(wrong);
  run(SignInMethodsTestPeer::verifyCode(&form));
  EXPECT_TRUE(SignInMethodsTestPeer::codeSent(&form));
  EXPECT_EQ(SignInMethodsTestPeer::codeField(&form)->text(), wrong);
  EXPECT_EQ(shownMessage(&form), en(&AppLocalizations::wrongCode));
}

TEST_F(StartupTest, ANewUserSignsInWithTheCodeFromTheServiceAndReachesHome) {
  QuorvantaApp app;
  app.resize(460, 900);
  RootGate* gate = app.rootGate();
  decide(*gate);
  ASSERT_EQ(gate->gate(), true);
  auto* screen = qobject_cast<SignInGateScreen*>(gate->currentPage());
  ASSERT_TRUE(screen);
  SignInMethods* form = SignInGateScreenTestPeer::form(screen);

  form->emailField()->setText(QStringLiteral("New.User@Example.com"));
  emit form->emailField()->submitted();  // Enter in the address field
  ASSERT_TRUE(qvtest::waitUntil(
      [&] { return SignInMethodsTestPeer::codeSent(form) && !SignInMethodsTestPeer::busy(form); }, 10000));
  qvtest::renderToPng(&app, "sign_in_code_step");

  const auto code = svc().lastOtpCode("new.user@example.com");
  ASSERT_TRUE(code);
  SignInMethodsTestPeer::codeField(form)->setText(QString::fromStdString(*code));
  emit SignInMethodsTestPeer::codeField(form)->submitted();
  ASSERT_TRUE(qvtest::waitUntil([&] { return gate->gate() == false; }, 10000));
  EXPECT_TRUE(qobject_cast<HomeScreen*>(gate->currentPage()));
  EXPECT_TRUE(Prefs::getBool(kSignedInBefore));
  const auto stored = run(api().session().credentialStore().read(QStringLiteral("token")));
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored.value->value_or(QString()), api().session().token().value_or("-")) << "the new token is kept";
  qvtest::renderToPng(&app, "home_after_sign_in");
}

TEST_F(StartupTest, RenderingsOfTheSplashAndTheGate) {
  // The splash: the decision is held up by a slow registration.
  svc().delay("POST", "/api/register", std::chrono::milliseconds(800), 1);
  {
    RootGate splash;
    splash.resize(460, 900);
    EXPECT_FALSE(splash.gate().has_value());
    qvtest::renderToPng(&splash, "splash");
    decide(splash);
  }

  const struct {
    const char* name;
    const char* language;
    ui::Theme::Mode mode;
  } looks[] = {{"gate_en_light", "en", ui::Theme::Mode::Light},
               {"gate_en_dark", "en", ui::Theme::Mode::Dark},
               {"gate_ar_light", "ar", ui::Theme::Mode::Light},
               {"gate_ar_dark", "ar", ui::Theme::Mode::Dark}};
  for (const auto& look : looks) {
    setInterfaceLocale(AppLocale{QString::fromLatin1(look.language), {}, {}});
    QuorvantaApp::applyInterfaceLocale();
    ui::Theme::setMode(look.mode);
    SignInGateScreen screen([] {}, []() -> QCoro::Task<> { co_return; }, true);
    qvtest::renderToPng(&screen, look.name);
  }
  ui::Theme::setMode(ui::Theme::Mode::Light);
  setInterfaceLocale(AppLocale{QStringLiteral("en"), {}, {}});
  QuorvantaApp::applyInterfaceLocale();
  EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
}

TEST_F(StartupTest, TheTextSizeSheetAnswersTheChosenKeyOrNothing) {
  QWidget window;
  window.resize(460, 900);
  window.show();
  apitest::Running<std::optional<QString>> picking(showFontSizeSheet(&window));
  ASSERT_TRUE(qvtest::waitUntil([&] { return window.findChild<ui::BottomSheet*>() != nullptr; }));
  ASSERT_TRUE(qvtest::waitForAnimations());
  qvtest::renderToPng(&window, "text_size_sheet");
  auto* sheet = window.findChild<ui::BottomSheet*>();
  const QString medium = en(&AppLocalizations::fontMedium).c_str();
  ui::Card* row = nullptr;
  for (auto* card : sheet->findChildren<ui::Card*>())
    for (auto* label : card->findChildren<QLabel*>())
      if (label->text() == medium) row = card;
  ASSERT_TRUE(row);
  emit row->clicked();
  const auto& chosen = picking.wait();
  ASSERT_TRUE(chosen.ok());
  EXPECT_EQ(*chosen.value, std::optional<QString>("medium"));

  ASSERT_TRUE(qvtest::waitUntil([&] { return window.findChild<ui::BottomSheet*>() == nullptr; }));
  apitest::Running<std::optional<QString>> dismissed(showFontSizeSheet(&window));
  ASSERT_TRUE(qvtest::waitUntil([&] { return window.findChild<ui::BottomSheet*>() != nullptr; }));
  window.findChild<ui::BottomSheet*>()->dismiss();
  const auto& none = dismissed.wait();
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none.value->has_value());
}

TEST_F(StartupTest, APaintingErrorFromAWorkerThreadIsReportedOnceFromTheUiThread) {
  registerDevice();
  installErrorHooks();
  // A thread of its own rather than QThread::create, whose std::future the Windows build cannot
  // link (std::call_once's state lives in libstdc++'s emulated thread-local storage there).
  struct Worker : QThread {
    void run() override {
      qWarning("worker could not open the device");  // not an error of the interface: not sent
      QImage none;
      QPainter painter(&none);  // the framework's own painting error
    }
  } worker;
  worker.start();
  worker.wait();  // the UI thread runs no events meanwhile: nothing may have been sent yet
  EXPECT_EQ(count("POST", "/api/client-events"), 0u);
  const QJsonObject body = theOneClientEvent();
  EXPECT_EQ(body["kind"].toString(), "qt_error");
  EXPECT_TRUE(body["message"].toString().startsWith("QPainter::begin: ")) << body["message"].toString().toStdString();
  EXPECT_EQ(body["context"].toObject()["platform"].toString(), kThisPlatform);
  removeErrorHooks();
}

TEST(FrameworkErrors, OnlyErrorsOfTheInterfaceAreReportedWithTheHomeFolderMasked) {
  const QString home = QStringLiteral("/home/anna");
  const struct {
    QtMsgType type;
    const char* category;
    QString message;
    std::optional<QString> report;
  } cases[] = {
      // Qt's widget, layout and painting classes, uncategorised.
      {QtWarningMsg, "default", "QPainter::begin: Paint device returned engine == 0, type: 3",
       "QPainter::begin: Paint device returned engine == 0, type: 3"},
      {QtWarningMsg, nullptr, "QLayout: Attempting to add QLayout \"\" to QWidget \"\", which already has a layout",
       "QLayout: Attempting to add QLayout \"\" to QWidget \"\", which already has a layout"},
      {QtCriticalMsg, "default", "QWidget::setMinimumSize: (card/QWidget) Negative sizes (-1,-1) are not possible",
       "QWidget::setMinimumSize: (card/QWidget) Negative sizes (-1,-1) are not possible"},
      {QtWarningMsg, "default", "QPixmap::scaled: /home/anna/Pictures/logo.png is a null pixmap",
       "QPixmap::scaled: ~/Pictures/logo.png is a null pixmap"},
      // The home folder in either separator form and any case; only that folder itself.
      {QtWarningMsg, "default", "QPainter::drawImage: C:\\home\\Anna\\logo.png, /home/anna and /home/annabel/x",
       "QPainter::drawImage: C:~\\logo.png, ~ and /home/annabel/x"},
      // Its painting and text-layout categories.
      {QtWarningMsg, "qt.text.layout", "Unable to lay out /home/anna/notes.txt", "Unable to lay out ~/notes.txt"},
      {QtWarningMsg, "qt.text.layout.table", "cell out of range", "cell out of range"},
      // Anything else it or the program logs.
      {QtWarningMsg, "default", "Could not open /home/anna/Documents/minutes.pdf", std::nullopt},
      {QtWarningMsg, "default", "QObject::connect: No such signal QWidget::gone()", std::nullopt},
      {QtWarningMsg, "default", "QWidgetAction: not a widget", std::nullopt},
      {QtWarningMsg, "qt.qpa.fonts", "Populating font family aliases took 120 ms", std::nullopt},
      {QtWarningMsg, "qt.text.layouts", "not the layout category", std::nullopt},
      {QtDebugMsg, "default", "QPainter::begin: a debug line", std::nullopt},
      {QtInfoMsg, "qt.text.drawing", "an information", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(frameworkErrorReport(c.type, c.category, c.message, home), c.report) << c.message.toStdString();
  // Without a home folder nothing is masked, and "/" masks nothing.
  for (const QString& none : {QString(), QStringLiteral("/")})
    EXPECT_EQ(frameworkErrorReport(QtWarningMsg, "default", "QPainter::end: /home/anna/x", none),
              std::optional<QString>("QPainter::end: /home/anna/x"));
}

TEST_F(StartupTest, RetryOnTheGateKeepsTheFormItsAddressAndItsStep) {
  RootGate gate;
  AppContext::install(&gate, AppContext::shipped());  // as on the app's window
  decide(gate);
  ASSERT_EQ(gate.gate(), true);
  auto* screen = qobject_cast<SignInGateScreen*>(gate.currentPage());
  ASSERT_TRUE(screen);
  SignInMethods* form = SignInGateScreenTestPeer::form(screen);
  form->emailField()->setText(QStringLiteral("kim@example.com"));
  run(SignInMethodsTestPeer::sendCode(form));
  ASSERT_TRUE(SignInMethodsTestPeer::codeSent(form));
  SignInMethodsTestPeer::codeField(form)->setText(QStringLiteral("12"));

  // The service goes away, and comes back: each decision updates the same screen.
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "offline");
    if (online)
      api().session().setBaseUrl(QString::fromStdString(svc().baseUrl()));
    else
      goOffline();
    ASSERT_TRUE(run(SignInGateScreenTestPeer::retry(screen)).ok());
    EXPECT_EQ(gate.currentPage(), screen);
    EXPECT_EQ(SignInGateScreenTestPeer::offline(screen), !online);
    EXPECT_EQ(SignInGateScreenTestPeer::form(screen), form);
    EXPECT_TRUE(SignInMethodsTestPeer::codeSent(form));
    EXPECT_EQ(form->emailField()->text(), QStringLiteral("kim@example.com"));
    EXPECT_EQ(SignInMethodsTestPeer::codeField(form)->text(), QStringLiteral("12"));
    EXPECT_FALSE(SignInGateScreenTestPeer::busy(screen));
  }
}

TEST_F(StartupTest, ACredentialStoreThatNeverAnswersGetsItsOwnMessageWithinTheLimit) {
  store().neverAnswers = true;
  store().setTimeLimit(std::chrono::milliseconds(300));
  QElapsedTimer clock;
  clock.start();
  RootGate gate;
  decide(gate);
  EXPECT_LT(clock.elapsed(), qvtest::scaled(3000));
  EXPECT_EQ(gate.gate(), true);
  auto* screen = qobject_cast<SignInGateScreen*>(gate.currentPage());
  ASSERT_TRUE(screen);
  EXPECT_EQ(SignInGateScreenTestPeer::problem(screen), SignInGateScreen::Problem::SecretStore);
  QStringList shown;
  for (auto* label : screen->findChildren<QLabel*>())
    if (label->isVisibleTo(screen)) shown << label->text();
  EXPECT_TRUE(shown.contains(QString::fromStdString(en(&AppLocalizations::couldNotSetUpAccount))));
  EXPECT_FALSE(shown.contains(QString::fromStdString(en(&AppLocalizations::noConnectionTitle))));
  EXPECT_FALSE(shown.contains(QString::fromStdString(en(&AppLocalizations::signInNeedsInternet))));
  qvtest::renderToPng(&gate, "sign_in_gate_secret_store");
}

namespace {
QCoro::Task<int> answerAtOnce() { co_return 7; }

QCoro::Task<> awaitWithinAMinute(int* value) {
  *value = co_await withTimeLimit(answerAtOnce(), std::chrono::minutes(1), [] { return std::runtime_error("late"); });
}
}  // namespace

TEST(TimeLimit, AnAnswerInTimeLeavesNoTimerBehind) {
  const auto timers = [] { return QCoreApplication::instance()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly).size(); };
  const auto before = timers();
  int value = 0;
  spawn(awaitWithinAMinute(&value));
  ASSERT_TRUE(qvtest::waitUntil([&] { return value == 7; }));
  EXPECT_EQ(timers(), before) << "the limit's timer would wake the program a minute later for nothing";
}

TEST_F(StartupTest, ACredentialStoreFailureAtSignInDoesNotBlameTheConnection) {
  registerDevice();
  const std::optional<QString> deviceToken = api().session().token();
  const std::optional<QString> deviceUser = api().session().userId();
  SignInMethods form([] { FAIL() << "not signed in without a stored token"; });
  AppContext::install(&form, AppContext::shipped());  // as on the app's window
  form.emailField()->setText(QStringLiteral("lee@example.com"));
  run(SignInMethodsTestPeer::sendCode(&form));
  ASSERT_TRUE(SignInMethodsTestPeer::codeSent(&form));
  store().failWrites = true;
  SignInMethodsTestPeer::codeField(&form)->setText(
      QString::fromStdString(svc().lastOtpCode("lee@example.com").value_or("000000")));
  run(SignInMethodsTestPeer::verifyCode(&form));
  EXPECT_EQ(shownMessage(&form), en(&AppLocalizations::couldNotSetUpAccount));
  EXPECT_TRUE(SignInMethodsTestPeer::codeSent(&form));
  // The account's token is not held either: this run stays on the device's identity, as the next
  // start would.
  EXPECT_EQ(api().session().token(), deviceToken);
  EXPECT_EQ(api().session().userId(), deviceUser);
  EXPECT_EQ(store().values.value(QStringLiteral("token")), deviceToken);
}

#ifndef Q_OS_WIN
// One running copy per user: on Linux the application keeps it (on Windows the host does).
namespace {

// Two copies of the program, as two endpoints under one key in a folder of the test's own.
struct Copies {
  QTemporaryDir dir;
  QString key() const { return dir.filePath(QStringLiteral("quorvanta")); }
};

}  // namespace

TEST_F(StartupTest, ALaterStartHandsItsLinkToTheRunningCopyAndEnds) {
  Copies copies;
  SingleInstance first(copies.key());
  ASSERT_EQ(first.claim(), SingleInstance::Role::Primary);
  QStringList activated;
  QObject::connect(&first, &SingleInstance::activated, [&](const QString& link) { activated << link; });

  const struct {
    QString sent;
    QString arrives;
  } cases[] = {
      {QStringLiteral("quorvanta://share/abc?x=1"), QStringLiteral("quorvanta://share/abc?x=1")},
      {QString(), QString()},                                            // no link: only comes forward
      {QStringLiteral("quorvanta://record\nrm -rf"), QString()},         // a control character: no link
      {QStringLiteral("quorvanta://") + QString(9000, 'a'), QString()},  // too long: no link
  };
  for (const auto& c : cases) {
    activated.clear();
    SingleInstance later(copies.key());
    ASSERT_EQ(later.claim(), SingleInstance::Role::Secondary);
    const auto handed = run(later.handOver(c.sent));
    ASSERT_TRUE(handed.ok());
    EXPECT_TRUE(*handed.value);
    ASSERT_TRUE(qvtest::waitUntil([&] { return !activated.isEmpty(); }));
    EXPECT_EQ(activated, QStringList{c.arrives});
  }

  // In the running app the hand-over reaches the deep-link stream.
  QWidget root;
  int broughtForward = 0;
  followLaterStarts(&first, &root, [&] { ++broughtForward; });
  QStringList links;
  auto subscription =
      QObject::connect(DeepLinks::instance(), &DeepLinks::linkReceived, [&](const QString& link) { links << link; });
  SingleInstance later(copies.key());
  ASSERT_EQ(later.claim(), SingleInstance::Role::Secondary);
  ASSERT_TRUE(run(later.handOver(QStringLiteral("quorvanta://record?mode=self"))).ok());
  ASSERT_TRUE(qvtest::waitUntil([&] { return !links.isEmpty(); }));
  EXPECT_EQ(links, QStringList{QStringLiteral("quorvanta://record?mode=self")});
  EXPECT_EQ(broughtForward, 1);
  QObject::disconnect(subscription);
}

TEST_F(StartupTest, TheLockOfACopyThatCrashedIsTakenOver) {
  Copies copies;
  const QString lockPath = copies.key() + QStringLiteral(".lock");
  {
    // The lock file of a process that no longer runs: a real one, with the process id replaced.
    QLockFile real(lockPath);
    ASSERT_TRUE(real.tryLock(0));
    QFile file(lockPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray contents = file.readAll();
    file.close();
    real.unlock();
    contents = QByteArray::number(std::numeric_limits<int>::max() - 7) + contents.mid(contents.indexOf('\n'));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
  }
  QFile(copies.key() + QStringLiteral(".sock")).open(QIODevice::WriteOnly);  // its socket, left behind
  SingleInstance copy(copies.key());
  EXPECT_EQ(copy.claim(), SingleInstance::Role::Primary);
  // And with no copy running at all, a start hands over nothing and says so.
  Copies empty;
  SingleInstance lone(empty.key());
  const auto handed = run(lone.handOver(QStringLiteral("quorvanta://record"), std::chrono::milliseconds(300)));
  ASSERT_TRUE(handed.ok());
  EXPECT_FALSE(*handed.value);
}

TEST_F(StartupTest, HandOversWhileTheFirstCopyStartsReachTheAppOnceItListens) {
  Copies copies;
  SingleInstance first(copies.key());
  ASSERT_EQ(first.claim(), SingleInstance::Role::Primary);
  EXPECT_TRUE(first.listening());
  // The first copy is still starting: nothing follows its later starts yet.
  const QStringList sent{QStringLiteral("quorvanta://record"), QStringLiteral("quorvanta://share/abc")};
  for (const QString& link : sent) {
    SingleInstance later(copies.key());
    ASSERT_EQ(later.claim(), SingleInstance::Role::Secondary);
    const auto handed = run(later.handOver(link));
    ASSERT_TRUE(handed.ok());
    EXPECT_TRUE(*handed.value);
  }
  // The root component is up while nothing reads the deep-link stream yet (the splash) ...
  QWidget root;
  followLaterStarts(&first, &root, {});
  QCoreApplication::processEvents();
  // ... until the gate or the home screen listens: both links arrive, in order.
  QStringList links;
  auto subscription =
      QObject::connect(DeepLinks::instance(), &DeepLinks::linkReceived, [&](const QString& link) { links << link; });
  EXPECT_TRUE(qvtest::waitUntil([&] { return links.size() == 2; }));
  EXPECT_EQ(links, sent);
  QObject::disconnect(subscription);
}

#ifdef Q_OS_LINUX
TEST_F(StartupTest, TheLockGoesWithTheProcessThatHoldsIt) {
  // Another process holds the user's lock (the system's flock tool stands for a running copy):
  // this start is a later one. Once that process is killed, the lock is free at once.
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("flock"));
  if (tool.isEmpty()) GTEST_SKIP() << "no flock tool";
  Copies copies;
  QProcess holder;
  // One process, which holds the lock on a descriptor of its own until it ends.
  holder.start(QStringLiteral("sh"),
               {QStringLiteral("-c"), QStringLiteral("exec 9>>\"$0\" && \"$1\" -n 9 && echo held && exec cat"),
                copies.key() + QStringLiteral(".lock"), tool});
  ASSERT_TRUE(qvtest::waitUntil([&] { return holder.canReadLine() || holder.state() == QProcess::NotRunning; }));
  ASSERT_EQ(holder.readLine(), QByteArray("held\n"));
  {
    SingleInstance later(copies.key());
    EXPECT_EQ(later.claim(), SingleInstance::Role::Secondary);
  }
  holder.kill();
  ASSERT_TRUE(holder.waitForFinished(qvtest::scaled(10000)));
  SingleInstance next(copies.key());
  EXPECT_EQ(next.claim(), SingleInstance::Role::Primary);
}

TEST_F(StartupTest, ACopyThatCannotListenSaysSoAndALaterStartRunsOnItsOwn) {
  Copies copies;
  // A socket address longer than the system takes (the lock file's name is still fine).
  const QString key = copies.dir.filePath(QString(120, QLatin1Char('k')));
  SingleInstance first(key);
  ASSERT_EQ(first.claim(), SingleInstance::Role::Primary);
  EXPECT_FALSE(first.listening());
  EXPECT_FALSE(first.listenError().isEmpty());
  // Nobody could answer it: a later start runs rather than waiting for an answer and ending.
  SingleInstance later(key);
  EXPECT_EQ(later.claim(), SingleInstance::Role::Primary);
}
#endif
#endif  // Q_OS_WIN

TEST_F(StartupTest, ACaptureThatNeverAnswersHoldsTheSplashOnlyUntilTheRecoveryLimit) {
  // The recording that a killed program left: its journal and a raw track still to mix.
  QTemporaryDir folders;
  setFolderRootForTest(folders.path());
  ASSERT_TRUE(QDir().mkpath(recordingsFolder()));
  const QString segment = recordingsFolder() + QStringLiteral("/1718000000000.wav");
  for (const QString& path : {segment, recordingsFolder() + QStringLiteral("/1718000000000.mic.pcm")}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64, '\1'));
  }
  markRecordingStarted(segment);
  ASSERT_TRUE(interruptedRecordingToRecover());
  // The capture plugin takes the call and never answers it.
  auto runner = engine::CreateEventLoopTaskRunner();
  auto messenger = engine::CreateMessenger(runner.get());
  setAppMessenger(messenger.get());
  engine::MethodChannel capture(messenger.get(), Kestrune::channelName);
  QStringList asked;
  std::vector<std::unique_ptr<engine::MethodResult>> unanswered;
  capture.SetMethodCallHandler([&](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    asked << QString::fromStdString(call.method);
    unanswered.push_back(std::move(result));
  });
  {
    RootGate gate;
    const auto session = std::make_shared<RecordingSession>();
    gate.holdSplash(en(&AppLocalizations::processingEllipsis).c_str(),
                    recoverInterruptedRecordingAtStart(session, std::chrono::milliseconds(300)));
    EXPECT_EQ(gate.splashCaption().toStdString(), en(&AppLocalizations::processingEllipsis));
    ASSERT_TRUE(qvtest::waitUntil([&] { return !asked.isEmpty(); }));
    EXPECT_EQ(asked, QStringList{QStringLiteral("recoverTracks")});
    decide(gate);  // the limit lets the start go on with the plugin still silent
    EXPECT_TRUE(gate.splashCaption().isEmpty());
    EXPECT_FALSE(gate.holdingSplash());
    EXPECT_EQ(session->recoveries().recordings(), QStringList{segment}) << "still being saved, for the home screen";
  }
  capture.SetMethodCallHandler(nullptr);
  setAppMessenger(nullptr);
  clearRecordingJournal();
  setFolderRootForTest({});
}
