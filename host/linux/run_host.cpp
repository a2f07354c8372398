#include "linux/run_host.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/runner.h"

namespace host {
namespace {

// Milliseconds since the kernel started this process (its start time has clock-tick resolution).
long long MillisecondsSinceProcessStart() {
  std::ifstream statFile("/proc/self/stat");
  std::string stat;
  std::getline(statFile, stat);
  // The fields after the command name (which is in parentheses) start with field 3; the start
  // time is field 22, in clock ticks since boot.
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string field;
  for (int i = 3; i < 22; ++i) fields >> field;
  unsigned long long startTicks = 0;
  fields >> startTicks;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000 -
         static_cast<long long>(startTicks * 1000 / sysconf(_SC_CLK_TCK));
}

// For the start-up benchmark (QV_EXIT_AFTER_FIRST_FRAME set): reports the first frame on standard
// output and ends the process at once.
void ReportFirstFrameAndExit() {
  std::printf("first-frame %lld\n", MillisecondsSinceProcessStart());
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace

int RunHost(std::vector<std::string> arguments,
            const std::function<void(engine::Engine*)>& registerPlugins) {
  engine::EngineProject project = engine::EngineProject::FromDataFolder("data");
  project.entryPointArguments = std::move(arguments);

  engine::RunnerWindow window;
  if (!window.Create("Quorvanta", 10, 10, 460, 900)) return 1;

  engine::ViewController controller(window.ClientWidth(), window.ClientHeight(), project);
  if (!controller.engine() || !controller.view()) return 1;

  registerPlugins(controller.engine());
  window.SetContent(controller.view());
  engine::Engine* engine = controller.engine();
  engine->SetNextFrameCallback([&window, engine] {
    window.Show();
    // Posted: it runs once the shown window has been painted (offscreen, as the benchmark runs).
    if (std::getenv("QV_EXIT_AFTER_FIRST_FRAME"))
      engine->PostToPlatformThread(ReportFirstFrameAndExit);
  });
  return engine::RunMessageLoop();
}

}  // namespace host
