#include "linux/run_host.h"

#include <cstdio>
#include <cstdlib>

#include "engine/runner.h"
#include "linux/process_clock.h"
#include "linux/session_end.h"

namespace host {
namespace {

// For the start-up benchmark (QV_EXIT_AFTER_FIRST_FRAME set): reports the first frame on standard
// output and ends the process at once.
void ReportFirstFrameAndExit() {
  std::printf("first-frame %lld\n", MillisecondsSinceProcessStart());
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int RunHost(std::vector<std::string> arguments, const std::function<void(engine::Engine*)>& registerPlugins) {
  engine::EngineProject project = engine::EngineProject::FromDataFolder("data");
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
  engine->SetNextFrameCallback([&window, engine] {
    window.Show();
    // Posted: it runs once the shown window has been painted (offscreen, as the benchmark runs).
    if (std::getenv("QV_EXIT_AFTER_FIRST_FRAME")) engine->PostToPlatformThread(ReportFirstFrameAndExit);
  });
  return engine::RunMessageLoop();
}

}  // namespace host
