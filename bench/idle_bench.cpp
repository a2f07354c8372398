// Idle cost of the program: the home screen with 50 cached meetings, none processing, left alone.
// After a settling time it reads /proc/<pid>/stat (processor time) and /proc/<pid>/task/*/status
// (context switches: every wake-up of a thread is one) at the start and at the end of the window,
// and prints the wake-ups per minute (the main thread, whose timers are the app's own, and all
// threads) and the processor share against the targets (at most 2 wake-ups a minute of the app's
// own timers, at most 0.1 % processor).
//
// The app's own timers are counted inside the program too: the benchmark's build of the
// application (QV_COUNT_TIMERS) counts every timer event the main thread delivers, by receiver,
// and writes the counts when it gets SIGUSR1. The table of the measured window is printed with the
// timer firings per minute against the same target.
//
// The program is started as startup_bench_host (the program's start-up) in fresh folders, offscreen,
// with no keyring, so it shows the cached list and asks no service.
//
//   idle_bench [--seconds N] [--settle N]     (default 300 s measured after 10 s of settling)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Sample {
  double cpuSeconds = 0;
  long long mainSwitches = 0;
  long long allSwitches = 0;
  long long rssKb = 0;
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

long long field(const std::string& status, const std::string& name) {
  const auto at = status.find(name + ":");
  return at == std::string::npos ? 0 : std::atoll(status.c_str() + at + name.size() + 1);
}

long long switches(const fs::path& statusFile) {
  const std::string status = readFile(statusFile);
  return field(status, "voluntary_ctxt_switches") + field(status, "nonvoluntary_ctxt_switches");
}

Sample sample(pid_t pid) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  Sample s;
  const std::string stat = readFile(proc / "stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string value;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15; ++i) {
    fields >> value;
    if (i == 14) utime = std::stoull(value);
    if (i == 15) stime = std::stoull(value);
  }
  s.cpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
  for (const auto& task : fs::directory_iterator(proc / "task")) {
    const long long n = switches(task.path() / "status");
    s.allSwitches += n;
    if (task.path().filename() == std::to_string(pid)) s.mainSwitches = n;
  }
  s.rssKb = field(readFile(proc / "status"), "VmRSS");
  return s;
}

// The program's timer counts since the last request: asks with SIGUSR1 and waits for the file.
std::vector<std::pair<long long, std::string>> timerCounts(pid_t pid, const fs::path& file) {
  std::error_code ignored;
  fs::remove(file, ignored);
  kill(pid, SIGUSR1);
  for (int i = 0; i < 500; ++i) {
    const std::string text = readFile(file);
    if (text.size() >= 4 && text.compare(text.size() - 4, 4, "end\n") == 0) {
      std::vector<std::pair<long long, std::string>> counts;
      std::istringstream lines(text);
      std::string line;
      while (std::getline(lines, line)) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) counts.emplace_back(std::atoll(line.c_str()), line.substr(tab + 1));
      }
      std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      return counts;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("the program wrote no timer counts");
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A user who signed in before, with 50 ready meetings in the home screen's cache.
void prepare(const fs::path& root) {
  writeFile(root / "config" / "Haldricor" / "Quorvanta.ini", "[General]\nsigned_in_before=true\n");
  std::string meetings;
  char item[256];
  for (int i = 0; i < 50; ++i) {
    std::snprintf(item, sizeof item,
                  "%s{\"id\":\"m%d\",\"status\":\"ready\",\"title\":\"Meeting %d\","
                  "\"started_at\":\"2026-03-%02dT10:00:00Z\",\"duration_sec\":%d}",
                  i ? "," : "", i, i, 1 + i % 28, 600 + i);
    meetings += item;
  }
  writeFile(root / "data" / "quorvanta" / "home_cache.json", "{\"meetings\":[" + meetings + "],\"folders\":[]}");
}

int run(int seconds, int settle) {
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  std::string pattern = (fs::temp_directory_path() / "qv-idle-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  const fs::path root = pattern;
  std::vector<std::string> env;
  for (const char* folder : {"home", "config", "data", "cache", "state", "runtime"}) fs::create_directories(root / folder);
  fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  env = {"HOME=" + (root / "home").string(),
         "XDG_CONFIG_HOME=" + (root / "config").string(),
         "XDG_DATA_HOME=" + (root / "data").string(),
         "XDG_CACHE_HOME=" + (root / "cache").string(),
         "XDG_STATE_HOME=" + (root / "state").string(),
         "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
         "QT_QPA_PLATFORM=offscreen",
         "QV_COUNT_TIMERS=" + (root / "timers.txt").string(),
         "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root / "runtime" / "no-bus").string()};
  for (char** entry = environ; *entry; ++entry) {
    const std::string item = *entry;
    const std::string name = item.substr(0, item.find('=') + 1);
    bool overridden = false;
    for (const auto& e : env) overridden = overridden || e.rfind(name, 0) == 0;
    if (!overridden) env.push_back(item);
  }
  prepare(root);

  const std::string program = (bin / "startup_bench_host").string();
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr}, envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string home = (root / "home").string(), log = (root / "stderr.txt").string();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout) ||
        !std::freopen(log.c_str(), "w", stderr) || chdir(home.c_str()) != 0)
      _exit(127);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::seconds(settle));
  if (waitpid(pid, nullptr, WNOHANG) != 0) {
    std::fprintf(stderr, "the program ended early; its standard error:\n%s\n", readFile(log).c_str());
    return 1;
  }
  const auto settling = timerCounts(pid, root / "timers.txt");
  const Sample a = sample(pid);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const Sample b = sample(pid);
  const auto counts = timerCounts(pid, root / "timers.txt");
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::error_code ignored;
  fs::remove_all(root, ignored);

  const double minutes = seconds / 60.0;
  const double mainPerMinute = (b.mainSwitches - a.mainSwitches) / minutes;
  const double allPerMinute = (b.allSwitches - a.allSwitches) / minutes;
  const double cpuPercent = 100.0 * (b.cpuSeconds - a.cpuSeconds) / seconds;
  std::printf("Idle home, 50 cached meetings, nothing processing: %d s after %d s of settling\n\n", seconds, settle);
  std::printf("main thread wake-ups per minute: %.1f (target: at most 2, %s)\n", mainPerMinute,
              mainPerMinute <= 2 ? "met" : "NOT met");
  std::printf("all threads wake-ups per minute: %.1f\n", allPerMinute);
  std::printf("processor: %.2f s, %.3f %% (target: at most 0.1 %%, %s)\n", b.cpuSeconds - a.cpuSeconds, cpuPercent,
              cpuPercent <= 0.1 ? "met" : "NOT met");
  std::printf("resident memory: %lld MB\n", b.rssKb / 1024);

  long long firings = 0;
  for (const auto& [count, receiver] : counts) firings += count;
  const double firingsPerMinute = firings / minutes;
  std::printf("\napp timer firings per minute: %.1f (target: at most 2, %s)\n", firingsPerMinute,
              firingsPerMinute <= 2 ? "met" : "NOT met");
  std::printf("%10s  %10s  %s\n", "firings", "per minute", "receiver (class\"name\" < parents)");
  for (const auto& [count, receiver] : counts)
    std::printf("%10lld  %10.1f  %s\n", count, count / minutes, receiver.c_str());
  std::printf("\nduring the %d s of settling:\n", settle);
  for (const auto& [count, receiver] : settling) std::printf("%10lld  %s\n", count, receiver.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 300, settle = 10;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      seconds = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--settle") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 0) {
      settle = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--seconds N] [--settle N]\n", argv[0]);
      return 2;
    }
  }
  try {
    return run(seconds, settle);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "idle_bench: %s\n", e.what());
    return 1;
  }
}
