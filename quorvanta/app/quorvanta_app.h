#pragma once
// The application's start-up, run by the engine once the program has registered its plugins.

#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "features/home/home_services.h"

namespace engine {
class AppHost;
}

class Navigator;
class RecordingSession;
class SingleInstance;
class RootGate;

// The root component: the window's content, holding the page navigator whose bottom page is the
// root gate. It sets the title, the themes and the interface's locale and direction, and holds the
// app's route table (appRoutes) and its recording session for every page and sheet shown in it.
class QuorvantaApp : public QWidget {
  Q_OBJECT
 public:
  // The home screens it opens are given `home`.
  explicit QuorvantaApp(HomeServices home = shippedHomeServices(), QWidget* parent = nullptr);
  Navigator* navigator() const { return _navigator; }
  RootGate* rootGate() const { return _rootGate; }

  // Applies the interface locale: its direction (right to left for ar, he and ur).
  static void applyInterfaceLocale();

 protected:
  bool event(QEvent* event) override;

 private:
  Navigator* _navigator;
  RootGate* _rootGate;
};

// The computer's IANA time-zone name, or none when it cannot be told.
QCoro::Task<std::optional<QString>> queryDeviceTimeZone();

// The error hooks: the framework's errors of building, laying out and painting the interface
// (frameworkErrorReport), and coroutines that end with an exception nobody awaited, are reported
// to the service as client events.
void installErrorHooks();

#ifndef Q_OS_WIN
// In the running copy, while `root` lives: a later start of the program brings the program's window
// forward (`bringToFront`) and hands its link to the deep-link stream. (On Windows the host does.)
void followLaterStarts(SingleInstance* instance, QWidget* root, std::function<void()> bringToFront);
#endif

// At start, after the first frame: the recovery of a recording the last run left unfinished
// (recoverInterruptedRecording), given at most `limit`; a capture plugin that does not answer in
// time is left to finish on its own, and the start goes on, with `session` listing what is still
// being saved (the home screen shows it). Never fails.
inline constexpr std::chrono::milliseconds kStartupRecoveryLimit{20000};
QCoro::Task<> recoverInterruptedRecordingAtStart(std::shared_ptr<RecordingSession> session,
                                                 std::chrono::milliseconds limit = kStartupRecoveryLimit);

// Start-up, in order: one running copy per user (a later start hands over its link and ends; a
// copy that cannot listen says so on standard error); the time-zone query (not awaited), the
// error hooks, the text-size preference (awaited), then the root component (with the route table
// and the recording session that the pages share), whose splash stays up until the recovery of an
// interrupted recording has ended. Its home screens are given `home`.
QCoro::Task<> quorvantaMain(engine::AppHost* host, HomeServices home = shippedHomeServices());
