#include "linux/run_host.h"

#include <QApplication>
#include <QScreen>

#include "engine/runner.h"
#include "linux/session_end.h"
#include "window_fit.h"

namespace host {
namespace {

// The main window's place and size, in logical pixels.
constexpr WindowRect kMainWindow{10, 10, 460, 900};

// The application object, made here so that the screens can be read before the window exists; the
// engine takes this one rather than making its own.
void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "quorvanta";
  static char* argv[] = {name, nullptr};
  // Kept for the life of the process, as the engine keeps its own. The font database is filled by
  // the first screen's text, on this thread. Filling it on a worker while the application library
  // loads brought the first frame a few milliseconds earlier where processors were idle, but cost
  // the start 10 to 20 ms more processor time.
  new QApplication(argc, argv);
}

// `window` inside the available geometry of the screen it opens on (the one holding its origin,
// else the primary screen); unchanged when there is no screen.
WindowRect FitOnScreen(const WindowRect& window) {
  EnsureApplication();
  QScreen* screen = QGuiApplication::screenAt(QPoint(window.x, window.y));
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return window;
  const QRect available = screen->availableGeometry();
  return FitIntoWorkArea(window, {available.x(), available.y(), available.width(), available.height()});
}

}  // namespace

int RunHost(std::vector<std::string> arguments, const std::function<void(engine::Engine*)>& registerPlugins,
            const HostHooks& hooks) {
  engine::EngineProject project = engine::EngineProject::FromDataFolder("data");
  if (!hooks.appLibraryPath.empty()) project.appLibraryPath = hooks.appLibraryPath;
  project.entryPointArguments = std::move(arguments);

  engine::RunnerWindow window;
  const WindowRect placed = FitOnScreen(kMainWindow);
  if (!window.Create("Quorvanta", placed.x, placed.y, placed.width, placed.height)) return 1;
  // Declared before the controller: it stays while the engine shuts down, so that a second
  // signal cannot cut the capture plugin's finishing short.
  SessionEndWatcher sessionEnd;

  engine::ViewController controller(window.ClientWidth(), window.ClientHeight(), project);
  if (!controller.engine() || !controller.view()) return 1;

  registerPlugins(controller.engine());
  window.SetContent(controller.view());
  engine::Engine* engine = controller.engine();
  engine->SetNextFrameCallback([&window, engine, afterFirstFrame = hooks.afterFirstFrame] {
    window.Show();
    // Posted: it runs once the shown window has been painted.
    if (afterFirstFrame) engine->PostToPlatformThread(afterFirstFrame);
  });
  return engine::RunMessageLoop();
}

}  // namespace host
