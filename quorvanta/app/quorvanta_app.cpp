#include "app/quorvanta_app.h"

#include <QApplication>
#include <QEvent>
#include <QJsonObject>
#include <QVBoxLayout>

#include "api/api.h"
#include "app/root_gate.h"
#include "core/async.h"
#include "engine/engine.h"
#include "features/recording/recording_recovery.h"
#include "features/settings/font_prefs.h"
#include "l10n/l10n.h"
#include "platform/channels.h"
#include "platform/time_zone.h"
#include "ui/navigator.h"
#include "ui/theme.h"

namespace {

QtMessageHandler g_previousHandler = nullptr;

void frameworkErrorHook(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (g_previousHandler) g_previousHandler(type, context, message);
  if (type != QtWarningMsg && type != QtCriticalMsg) return;
  // A report may itself make the framework warn; never report from inside a report.
  static bool reporting = false;
  if (reporting || !QCoreApplication::instance()) return;
  reporting = true;
  Api::instance().reportClientEvent(
      QStringLiteral("qt_error"), message,
      QJsonObject{{QStringLiteral("platform"), QStringLiteral("windows")}, {QStringLiteral("stack"), QString()}});
  reporting = false;
}

QString exceptionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return QStringLiteral("ApiException: ") + e.message;
  } catch (const std::exception& e) { return QString::fromUtf8(e.what()); } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace

QuorvantaApp::QuorvantaApp(QWidget* parent) : QWidget(parent), _navigator(new Navigator(this)) {
  setWindowTitle(QStringLiteral("Quorvanta"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_navigator);
  _rootGate = new RootGate;
  _navigator->setRoot(_rootGate);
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
    Api::instance().reportClientEvent(
        QStringLiteral("zone_error"), exceptionText(error),
        QJsonObject{{QStringLiteral("platform"), QStringLiteral("windows")}, {QStringLiteral("stack"), QString()}});
  });
}

QCoro::Task<> quorvantaMain(engine::AppHost* host) {
  setAppMessenger(host->messenger());

  // The time zone is asked for without waiting; requests sent before it is known carry none.
  spawn([]() -> QCoro::Task<> {
    try {
      if (auto zone = co_await queryDeviceTimeZone()) deviceTimeZone = *zone;
    } catch (...) {}
  }());

  installErrorHooks();
  co_await recoverInterruptedRecording();  // before anything reads the recording journal
  co_await FontPrefs::load();

  ui::Theme::install();
  QuorvantaApp::applyInterfaceLocale();
  host->setRootComponent(new QuorvantaApp);
}
