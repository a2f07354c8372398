// The program as the start-up benchmark runs it: the same start-up as bin/quorvanta (RunHost, every
// plugin), with the benchmark's ends installed. With QV_EXIT_AFTER_FIRST_FRAME set it prints
// "first-frame <ms since process start>" once the first frame is painted and ends; with
// QV_EXIT_AFTER_CACHED_LIST set it loads the benchmark's build of the application
// (data/startup_bench_app.so), which ends once the home screen has painted its cached list; with
// QV_COUNT_TIMERS set it loads that build too, which counts the timer events of the main thread.

#include <cstdlib>

#include "linux/process_clock.h"
#include "linux/run_host.h"
#include "plugin_registrant.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  host::HostHooks hooks;
  if (std::getenv("QV_EXIT_AFTER_FIRST_FRAME")) hooks.afterFirstFrame = host::ReportFirstFrameAndExit;
  if (std::getenv("QV_EXIT_AFTER_CACHED_LIST") || std::getenv("QV_COUNT_TIMERS"))
    hooks.appLibraryPath = "data/startup_bench_app.so";
  return host::RunHost(std::move(arguments), RegisterAllPlugins, hooks);
}
