#pragma once
// Milliseconds since the kernel started this process (its start time has clock-tick resolution):
// the first-frame figure of the start-up benchmark, and the line its programs end with.

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace host {

inline long long MillisecondsSinceProcessStart() {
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
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000 - static_cast<long long>(startTicks * 1000 / sysconf(_SC_CLK_TCK));
}

// Prints "first-frame <ms since process start>" and ends the process at once. The benchmark's
// programs end so at their first frame (the cached home's build prints its own line, then ends the
// same way), so that their processor time covers the same span: no tear-down after the frame.
[[noreturn]] inline void ReportFirstFrameAndExit() {
  std::printf("first-frame %lld\n", MillisecondsSinceProcessStart());
  std::fflush(stdout);
  std::_Exit(0);
}

}  // namespace host
