#pragma once
// The home screen on a navigator of its own against the local service, for the home tests.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include "api/models/processing_progress.h"
#include "app/app_routes.h"
#include "capture/kestrune_plugin.h"
#include "capture/synthetic_backend.h"
#include "engine/task_runner.h"
#include "features/app_context.h"
#include "features/home/home_cards.h"
#include "features/home/home_screen.h"
#include "features/home/home_services.h"
#include "features/home/meeting_list_view.h"
#include "features/recording/processing_options_sheet.h"
#include "features/recording/recording_screen.h"
#include "features/settings/nudges.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "store/folders.h"
#include "store/local_store.h"
#include "store/pref_keys.h"
#include "tests/home/desktop_banner_test_peer.h"
#include "tests/home/home_cards_test_peer.h"
#include "tests/home/home_screen_test_peer.h"
#include "tests/recording/recording_screen_test_peer.h"
#include "tests/support/api_fixture.h"
#include "ui/kit.h"
#include "ui/navigator.h"

using apitest::ApiFixture;
using apitest::run;
using apitest::Running;

namespace hometest {

inline std::string bodyOf(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

inline QJsonObject meeting(const QString& id, const QString& status, QJsonObject extra = {}) {
  extra.insert("id", id);
  extra.insert("status", status);
  if (!extra.contains("title")) extra.insert("title", "Meeting " + id);
  if (!extra.contains("started_at")) extra.insert("started_at", "2026-03-05T09:30:00Z");
  return extra;
}

inline QStringList idsOf(const std::optional<QList<qv::MeetingSummary>>& meetings) {
  QStringList out;
  if (meetings)
    for (const auto& m : *meetings) out << m.id;
  return out;
}

// The list entries of service maps.
inline QList<qv::MeetingSummary> summaries(const QList<QJsonObject>& entries) {
  QList<qv::MeetingSummary> out;
  for (const QJsonObject& entry : entries) out << qv::MeetingSummary::fromJson(entry);
  return out;
}

// The home screen on a navigator of its own, against the local service with a registered device;
// the 8 s reload runs on a clock the test turns, and the home's outside services are fakes.
class HomeFixture : public ApiFixture {
 protected:
  void SetUp() override {
    ApiFixture::SetUp();
    setInterfaceLocale(AppLocale{QStringLiteral("en"), {}, {}});
    setFolderRootForTest(folders.path());
    setAppMessenger(messenger.get());
    // Every load plans the nudges: without a notification service that starts, they ask for the
    // permission at once and end, rather than four seconds later in another test.
    Nudges::permissionDelay = std::chrono::milliseconds(0);
    registerDevice();
    Prefs::setBool("signin_nudge_dismissed", true);  // tests that want the sign-in card remove it
    // The one-time sheets were shown on this computer; tests that want them remove their flags.
    for (const prefs::FlagKey* shown : {&prefs::privacyNoteShown, &prefs::askedLanguageOnce, &prefs::widgetPromoShown})
      shown->set(true);
  }
  void TearDown() override {
    navigator.reset();
    HomeScreenTestPeer::finishHomeCacheWrites();  // before the test's folders go
    Nudges::permissionDelay = std::chrono::milliseconds(4000);
    setAppMessenger(nullptr);
    setFolderRootForTest({});
    ApiFixture::TearDown();
  }

  // What GET /api/meetings answers from now on.
  void serve(const QList<QJsonObject>& meetings, const QList<QJsonObject>& tips = {}) {
    svc().clearScripts();
    QJsonArray list, tipList;
    for (const auto& m : meetings) list.append(m);
    for (const auto& t : tips) tipList.append(t);
    const QJsonObject body{
        {"meetings", list}, {"tip", tips.isEmpty() ? QJsonValue() : QJsonValue(tips[0])}, {"tips", tipList}};
    svc().forceResponse("GET", "/api/meetings", 200, bodyOf(body));
  }

  HomeScreen* open(bool waitForLoad = true) {
    navigator = std::make_unique<Navigator>();
    navigator->resize(460, 900);
    AppContext context = AppContext::shipped();
    context.recording = session;
    AppContext::install(navigator.get(), std::move(context));
    Routes::install(navigator.get(), routes);
    // The 8 s reload runs on the test's clock, also where a test handed in services of its own.
    services.tickSource = [this](std::chrono::milliseconds every, std::function<void()> tick) {
      EXPECT_EQ(every, std::chrono::milliseconds(8000));
      auto ticker = std::make_unique<QObject>();
      this->tick = std::move(tick);
      this->ticker = ticker.get();
      return ticker;
    };
    home = new HomeScreen({}, services);
    navigator->setRoot(home);
    if (waitForLoad) loaded();
    return home;
  }
  // Waits until the screen shows a loaded list.
  void loaded() {
    ASSERT_TRUE(qvtest::waitUntil([&] { return home->state().loadedAt.has_value(); }, 10000));
  }
  // Runs one load and waits for it.
  void reload(bool silent = true) { run(home->load(silent)); }

  size_t listRequests() { return logged("GET", "/api/meetings").size(); }

  QTemporaryDir folders;
  std::unique_ptr<engine::TaskRunner> runner = engine::CreateEventLoopTaskRunner();
  std::unique_ptr<engine::BinaryMessenger> messenger = engine::CreateMessenger(runner.get());
  std::unique_ptr<Navigator> navigator;
  // The recording session that open() installs on the navigator, as the app does on its window.
  std::shared_ptr<RecordingSession> session = std::make_shared<RecordingSession>();
  // The route table that open() installs on the navigator: the application's unless a test replaces it.
  Routes routes = appRoutes();
  // What the screens that open() makes are given; a test replaces entries before it opens one.
  HomeServices services = shippedHomeServices();
  HomeScreen* home = nullptr;
  std::function<void()> tick;
  QPointer<QObject> ticker;
};

// The variants every screen is rendered in: light, dark, right-to-left (Arabic) and wide.
struct RenderVariant {
  const char* suffix;
  ui::Theme::Mode mode;
  const char* language;
  QSize size;
};
inline const RenderVariant kRenderVariants[] = {{"", ui::Theme::Mode::Light, "en", {460, 900}},
                                                {"_dark", ui::Theme::Mode::Dark, "en", {460, 900}},
                                                {"_ar", ui::Theme::Mode::Light, "ar", {460, 900}},
                                                {"_wide", ui::Theme::Mode::Light, "en", {1280, 800}}};
// Applies a variant's theme, language and direction; the default variant puts them back.
inline void useVariant(const RenderVariant& v = kRenderVariants[0]) {
  ui::Theme::setMode(v.mode);
  setInterfaceLocale(AppLocale{QString::fromLatin1(v.language), {}, {}});
  qApp->setLayoutDirection(QString(v.language) == "ar" ? Qt::RightToLeft : Qt::LeftToRight);
}

// The home screen with the capture plugin on its synthetic device and remembered processing
// options, so that recordings run and upload without questions.
class HomeRecording : public HomeFixture {
 protected:
  void SetUp() override {
    HomeFixture::SetUp();
    rememberProcessingOptions({QStringLiteral("English"), QStringLiteral("now")});
    session->keepTemplates(QList<qv::MeetingTemplate>{});
    kestrune::KestrunePlugin::RegisterWithRegistrar(
        registrar.get(), std::make_unique<kestrune::SyntheticBackend>(kestrune::SystemClock()), kestrune::SystemClock(),
        kestrune::PlatformHooks{});
  }
  void TearDown() override {
    registrar.reset();
    HomeFixture::TearDown();
  }
  // Opens the recorder from the home screen and waits until it records.
  RecordingScreen* record(std::optional<Running<void>>& recording) {
    recording.emplace(home->record());
    EXPECT_TRUE(recorderRunning());
    return RecordingScreen::active(navigator.get());
  }
  // Whether a recorder came up on the navigator and has recorded a second, within 10 s.
  bool recorderRunning() {
    return qvtest::waitUntil(
        [&] {
          return RecordingScreen::active(navigator.get()) &&
                 RecordingScreenTestPeer::elapsedSec(RecordingScreen::active(navigator.get())) >= 1;
        },
        10000);
  }

  std::unique_ptr<engine::PluginRegistrar> registrar =
      std::make_unique<engine::PluginRegistrar>("KestrunePluginCApi", messenger.get(), runner.get());
};

}  // namespace hometest
