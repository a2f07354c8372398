#include "app/quorvanta_app.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QJsonObject>
#include <QThread>
#include <QVBoxLayout>

#include <cstdio>
#include <stdexcept>

#include "api/api.h"
#include "app/app_routes.h"
#include "app/framework_errors.h"
#include "app/root_gate.h"
#include "core/async.h"
#include "engine/engine.h"
#include "features/app_context.h"
#include "features/recording/recording_recovery.h"
#include "features/recording_session.h"
#include "features/settings/font_prefs.h"
#include "l10n/error_texts.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "platform/deep_links.h"
#include "platform/notifications.h"
#include "platform/notifier_background.h"
#include "platform/platform_name.h"
#ifndef Q_OS_WIN
#include "platform/single_instance.h"
#endif
#include "platform/time_zone.h"
#include "store/folders.h"
#include "store/local_store.h"
#include "store/pref_keys.h"
#include "store/prefs.h"
#include "ui/navigator.h"
#include "ui/theme.h"

namespace {

QtMessageHandler g_previousHandler = nullptr;

void reportFrameworkError(const QString& message) {
  // A report may itself make the framework warn; never report from inside a report.
  static bool reporting = false;
  if (reporting) return;
  reporting = true;
  Api::instance().session().reportClientEvent(
      QStringLiteral("qt_error"), message,
      QJsonObject{{QStringLiteral("platform"), platformName()}, {QStringLiteral("stack"), QString()}});
  reporting = false;
}

// Runs on whichever thread logged: the report is queued to the UI thread, whose network objects
// send it. Only errors of building, laying out and painting the interface are reported.
void frameworkErrorHook(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (g_previousHandler) g_previousHandler(type, context, message);
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  const std::optional<QString> report = frameworkErrorReport(type, context.category, message, QDir::homePath());
  if (!report) return;
  if (QThread::currentThread() == app->thread()) {
    reportFrameworkError(*report);
  } else {
    QMetaObject::invokeMethod(
        app, [text = *report] { reportFrameworkError(text); }, Qt::QueuedConnection);
  }
}

QString exceptionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return QStringLiteral("ApiException: ") + errorText(e);
  } catch (const std::exception& e) { return QString::fromUtf8(e.what()); } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace

QuorvantaApp::QuorvantaApp(HomeServices home, QWidget* parent) : QWidget(parent), _navigator(new Navigator(this)) {
  setWindowTitle(QStringLiteral("Quorvanta"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_navigator);
  // The window's shared services (with its one recording session), before any page that reads
  // them is made.
  AppContext context = AppContext::shipped();
  AppContext::install(this, std::move(context));
  _rootGate = new RootGate(std::move(home));
  _navigator->setRoot(_rootGate);
  Routes::install(this, appRoutes(_rootGate));
}

void QuorvantaApp::applyInterfaceLocale() {
  const QString language = interfaceLocale().languageCode;
  const bool rtl =
      language == QLatin1String("ar") || language == QLatin1String("he") || language == QLatin1String("ur");
  QApplication::setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
}

bool QuorvantaApp::event(QEvent* event) {
  // The system's language changed while the app runs: the interface follows.
  if (event->type() == QEvent::LocaleChange && refreshInterfaceLocale()) applyInterfaceLocale();
  return QWidget::event(event);
}

QCoro::Task<std::optional<QString>> queryDeviceTimeZone() { return localTimeZoneName(); }

void installErrorHooks() {
  g_previousHandler = qInstallMessageHandler(frameworkErrorHook);
  setUncaughtErrorHandler([](std::exception_ptr error) {
    Api::instance().session().reportClientEvent(
        QStringLiteral("zone_error"), exceptionText(error),
        QJsonObject{{QStringLiteral("platform"), platformName()}, {QStringLiteral("stack"), QString()}});
  });
}

#ifndef Q_OS_WIN
void followLaterStarts(SingleInstance* instance, QWidget* root, std::function<void()> bringToFront) {
  QObject::connect(instance, &SingleInstance::activated, root,
                   [bringToFront = std::move(bringToFront)](const QString& link) {
                     if (bringToFront) bringToFront();
                     if (!link.isEmpty()) DeepLinks::instance()->receive(link);
                   });
}
#endif

QCoro::Task<> recoverInterruptedRecordingAtStart(std::shared_ptr<RecordingSession> session,
                                                 std::chrono::milliseconds limit) {
  // The engine produces the first frame on the turn of the event loop after the root component
  // is set: the window is up before the capture plugin is asked anything.
  co_await sleepFor(std::chrono::milliseconds(0));
  try {
    co_await withTimeLimit(recoverInterruptedRecording(std::move(session)), limit, [] {
      return std::runtime_error("the capture plugin did not finish the interrupted recording in time");
    });
  } catch (const std::exception& e) {
    // The orphaned-recording check then reports what is on disk.
    std::fprintf(stderr, "Quorvanta: %s.\n", e.what());
  }
}

QCoro::Task<> quorvantaMain(engine::AppHost* host, HomeServices home) {
  setAppMessenger(host->messenger());

#ifndef Q_OS_WIN
  // One running copy per user: a later start hands its launch link to the first copy and ends.
  // (The Windows program keeps it itself, before it loads the application: a later start never
  // comes here, and the links it hands over reach the deep-link stream through the plugin.)
  auto* instance = new SingleInstance(SingleInstance::userKey(), QCoreApplication::instance());
  if (instance->claim() == SingleInstance::Role::Secondary) {
    const std::optional<QString> link = co_await DeepLinks::instance()->initialLink();
    if (!co_await instance->handOver(link.value_or(QString())))
      std::fprintf(stderr, "Quorvanta is already running and did not answer.\n");
    // The program's loop is the host's (on Windows not Qt's): the host ends it.
    host->quit();
    co_return;
  }
  if (!instance->listening()) {
    std::fprintf(stderr, "Quorvanta cannot be reached by a later start (%s); a later start opens a window of its own.\n",
                 qPrintable(instance->listenError()));
  }
#endif

  // Exports handed on in an earlier run are not kept: the first copy clears the exports folder.
  clearExportsDir();

  // The time zone is asked for without waiting; requests sent before it is known carry none. The
  // query answers none when the platform gives no zone.
  spawn([]() -> QCoro::Task<> {
    if (auto zone = co_await queryDeviceTimeZone()) deviceTimeZone = *zone;
  }());

  installErrorHooks();

  // Reminders: the ones missed while the app was closed are shown now, the next one is timed.
  Notifier::channelName = [](NotificationChannel channel) {
    const auto texts = systemL10n();
    return channel == NotificationChannel::MeetingReminders ? texts->meetingRemindersChannel()
                                                            : texts->taskRemindersChannel();
  };
  Notifier::missedTitle = [](int count) { return systemL10n()->nMissedReminders(count); };
  // Reminders belong to the account that set them: the session's account signed in (none while
  // the device's anonymous identity is held or the account is not yet known). Each change of it
  // reaches the notifier through the window's context (features/app_context.h).
  Notifier::account = [] { return Api::instance().session().signedInAccount(); };
  spawn(Notifier::startAtLaunch());
  // Closing the window while reminders the user asked for are waiting leaves the program in the
  // notification area, where the system has one, so that they come at their time; the first time,
  // it says so and how to quit. Otherwise closing the window ends the program.
  auto* background = new BackgroundReminders(
      makeSystemNotificationArea(), {[host] { host->bringToFront(); }, [host] { host->quit(); }},
      [] {
        const auto texts = systemL10n();
        return BackgroundReminders::Texts{texts->remindersWaitingTooltip(), texts->openQuorvanta(),
                                          texts->quitQuorvanta(), texts->howToQuitFromArea(texts->quitQuorvanta())};
      },
      [] { return Notifier::userRemindersWaiting(); },
      [] {
        if (prefs::toldStaysInArea.get()) return false;
        prefs::toldStaysInArea.set(true);
        Prefs::sync();
        return true;
      });
  background->setParent(QCoreApplication::instance());
  Notifier::setBackground(background);
  host->setCloseFilter([background = QPointer(background)] { return background && background->windowClosing(); });

  co_await FontPrefs::load();

  ui::Theme::install();
  QuorvantaApp::applyInterfaceLocale();
  auto* root = new QuorvantaApp(std::move(home));
  // The program ends with its root (the engine shuts down): the files on their way are written,
  // the preferences too (the Windows program ends without the statics' clean-up).
  QObject::connect(root, &QObject::destroyed, [] {
    Notifier::finishWrites();
    LocalStore::instance().finishWrites();
    Prefs::sync();
  });
  // The home screen reads the recording journal only once the recovery has ended; the splash
  // says the program is busy meanwhile.
  if (interruptedRecordingToRecover())
    root->rootGate()->holdSplash(l10n(root)->processingEllipsis(),
                                 recoverInterruptedRecordingAtStart(AppContext::of(root).recording));
#ifndef Q_OS_WIN
  followLaterStarts(instance, root, [background] { background->bringForward(); });
#endif
  host->setRootComponent(root);
}
