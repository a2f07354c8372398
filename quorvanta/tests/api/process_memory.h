#pragma once
// The process's memory figures as Linux reports them, for the memory checks of large transfers.

#include <fstream>
#include <optional>
#include <string>

namespace apitest {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); none where there is no such file.
inline std::optional<long> statusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  }
  return std::nullopt;
}

// Starts a new peak ("VmHWM") from the current figure.
inline void resetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

}  // namespace apitest
