#include "linux/run_host.h"

#include "engine/runner.h"
#include "linux/session_end.h"

namespace host {

int RunHost(std::vector<std::string> arguments, const std::function<void(engine::Engine*)>& registerPlugins,
            const HostHooks& hooks) {
  engine::EngineProject project = engine::EngineProject::FromDataFolder("data");
  if (!hooks.appLibraryPath.empty()) project.appLibraryPath = hooks.appLibraryPath;
  project.entryPointArguments = std::move(arguments);

  engine::RunnerWindow window;
  if (!window.Create("Quorvanta", 10, 10, 460, 900)) return 1;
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
