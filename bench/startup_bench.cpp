// Start-up benchmark: the time from process start to the first frame of bin/quorvanta, as a
// ratio to a bare Qt widgets program that shows one window (startup_bare_window), and the cached
// home's first frame as a ratio to a plain QListView program that shows as many two-line rows
// (startup_list_window, target at most 1.5).
//
// Each run is a first start: a fresh temporary HOME and XDG folders, the offscreen platform. The
// local service (bin/quorvanta-service) answers on the port of the address the app was built for
// (QV_SERVICE_BASE_URL). Both programs print "first-frame <ms since process start>" at their
// first frame and exit (the app is started as startup_bench_host, the program's start-up with
// that end installed, when QV_EXIT_AFTER_FIRST_FRAME is set). The time measured
// here runs from just before the program is started until that line arrives. Beside it the
// benchmark prints the processor time each program used (all its threads, until it ended), which a
// loaded machine changes less.
//
// A fourth series starts the app as a user who signed in before and has 1,000 meetings in the home
// screen's cache, with no keyring to read the token from (so the service is not asked): it runs
// until the home screen has painted the cached list and printed "cached-list <count>"
// (QV_EXIT_AFTER_CACHED_LIST: startup_bench_host then loads the benchmark's build of the
// application, data/startup_bench_app.so, which ends there).
//
//   startup_bench [--runs N] [--cached] [--cpu K]
//     --runs N   runs of each program, alternating, after a warm-up (default 20)
//     --cached   only the plain list and the cached home (the local service is not started)
//     --cpu K    every program runs on processor K alone (its threads share that one processor)
//
// On a loaded machine the processor time a program uses only grows (its caches are shared, its
// processor's other half runs something else), never shrinks, so the low end of many interleaved
// runs is what it costs on a quiet one. Beside the median the benchmark therefore prints the
// minimum and the 10th percentile of each program's processor time, their ratios, and the spread
// of the ratio of each round's two neighbouring runs (which saw about the same load).

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "local_service_port.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kFirstFrameTimeout = std::chrono::seconds(60);
constexpr auto kExitTimeout = std::chrono::seconds(10);

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "qv-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A started program whose standard output is read through a pipe.
class Child {
 public:
  Child(const fs::path& program, const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
        const fs::path& workDir, const fs::path& errorLog, int cpu = -1) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    // Everything the child needs is prepared before fork.
    std::vector<std::string> argStrings{program.string()};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv, envp;
    for (auto& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = environment;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string dir = workDir.string(), log = errorLog.string();

    pid_ = fork();
    if (pid_ < 0) {
      close(pipeFds[0]);
      close(pipeFds[1]);
      throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
      const int devNull = open("/dev/null", O_RDONLY | O_CLOEXEC);
      const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (devNull < 0 || err < 0 || dup2(devNull, 0) < 0 || dup2(pipeFds[1], 1) < 0 || dup2(err, 2) < 0 ||
          chdir(dir.c_str()) != 0)
        _exit(127);
      if (cpu >= 0) {
        cpu_set_t only;
        CPU_ZERO(&only);
        CPU_SET(cpu, &only);
        if (sched_setaffinity(0, sizeof only, &only) != 0) _exit(126);
      }
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(pipeFds[1]);
    out_ = pipeFds[0];
  }

  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The next line of standard output; nothing when the program ended or the deadline passed.
  std::optional<std::string> readLine(Clock::time_point deadline) {
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd fd{out_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[512];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Waits for the program to end (killing it after the deadline); true when it exited with 0.
  bool finish(Clock::time_point deadline) {
    int status = 0;
    pid_t ended = 0;
    rusage usage{};
    while ((ended = wait4(pid_, &status, WNOHANG, &usage)) == 0) {
      if (Clock::now() >= deadline) return false;  // the destructor kills it
      usleep(2000);
    }
    if (ended < 0) return false;
    pid_ = -1;
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    userMs_ = ms(usage.ru_utime);
    systemMs_ = ms(usage.ru_stime);
    minorFaults_ = usage.ru_minflt;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  // The processor time the ended program used, all its threads, in milliseconds: in its own code
  // (user) and in the kernel for it (system).
  double cpuMs() const { return userMs_ + systemMs_; }
  double userMs() const { return userMs_; }
  double systemMs() const { return systemMs_; }
  // The pages the ended program touched first (minor page faults).
  long minorFaults() const { return minorFaults_; }

  void terminate() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
  double userMs_ = 0;
  double systemMs_ = 0;
  long minorFaults_ = 0;
};

std::vector<std::string> inheritedEnvironment() {
  std::vector<std::string> env;
  for (char** entry = environ; *entry; ++entry) env.emplace_back(*entry);
  return env;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The environment of a first start: ours, with fresh home and XDG folders and the offscreen
// platform.
std::vector<std::string> firstStartEnvironment(const fs::path& root, const std::string& exitVariable) {
  const std::vector<std::pair<std::string, fs::path>> folders{{"HOME", root / "home"},
                                                              {"XDG_CONFIG_HOME", root / "config"},
                                                              {"XDG_DATA_HOME", root / "data"},
                                                              {"XDG_CACHE_HOME", root / "cache"},
                                                              {"XDG_STATE_HOME", root / "state"},
                                                              {"XDG_RUNTIME_DIR", root / "runtime"}};
  std::vector<std::string> env;
  for (const auto& [name, folder] : folders) {
    fs::create_directories(folder);
    env.push_back(name + "=" + folder.string());
  }
  fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back(exitVariable + "=1");
  // No session bus: the credential store cannot be reached, as on a machine without a keyring.
  env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root / "runtime" / "no-bus").string());

  for (const std::string& item : inheritedEnvironment()) {
    const std::string name = item.substr(0, item.find('='));
    const bool overridden = std::any_of(
        env.begin(), env.end(), [&](const std::string& e) { return e.compare(0, name.size() + 1, name + "=") == 0; });
    if (!overridden) env.push_back(item);
  }
  return env;
}

// What one series starts: the program, the variable that makes it exit, the line it prints then,
// and what is put into the fresh folders first.
struct Scenario {
  std::string name;
  fs::path program;
  std::string exitVariable = "QV_EXIT_AFTER_FIRST_FRAME";
  std::string line = "first-frame";
  void (*prepare)(const fs::path& root) = nullptr;
};

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// A user who signed in before, with 1,000 meetings (threads of five, two folders, some
// processing) in the home screen's cache.
void prepareCachedHome(const fs::path& root) {
  writeFile(root / "config" / "Haldricor" / "Quorvanta.ini", "[General]\nsigned_in_before=true\n");
  std::string meetings;
  char item[512];
  for (int i = 0; i < 1000; ++i) {
    const int day = 1 + (i / 24) % 28, hour = i % 24, month = 1 + (i / (24 * 28)) % 12;
    std::snprintf(item, sizeof item,
                  "%s{\"id\":\"m%d\",\"status\":\"%s\",\"title\":\"Meeting number %d with the team\","
                  "\"started_at\":\"2026-%02d-%02dT%02d:00:00Z\",\"duration_sec\":%d,\"eta_seconds\":300%s%s}",
                  i ? "," : "", i, i % 50 == 0 ? "processing" : "ready", i, month, day, hour, 600 + i,
                  i % 2 == 0 ? ",\"folder_id\":\"f1\"" : "", i % 7 == 0 ? ",\"bookmarked\":true" : "");
    meetings += item;
    if (i % 5 != 0) meetings.back() = ',', meetings += "\"parent_id\":\"m" + std::to_string(i + 1) + "\"}";
  }
  writeFile(root / "data" / "quorvanta" / "home_cache.json",
            "{\"meetings\":[" + meetings +
                "],\"folders\":[{\"id\":\"f1\",\"name\":\"Clients\"},{\"id\":\"f2\",\"name\":\"Hiring\"}]}");
}

struct Sample {
  double measuredMs;     // from just before the start until the "first-frame" line arrived
  long long reportedMs;  // the program's own figure (clock-tick resolution)
  double cpuMs;          // the processor time the program used until it ended there
  double userMs;         // of which in its own code
  double systemMs;       // of which in the kernel
  long minorFaults;      // the pages it touched first
};

Sample measureOnce(const Scenario& scenario, int cpu) {
  const fs::path& program = scenario.program;
  TempDir run;
  const auto env = firstStartEnvironment(run.path(), scenario.exitVariable);
  if (scenario.prepare) scenario.prepare(run.path());
  const fs::path errorLog = run.path() / "stderr.txt";

  const auto start = Clock::now();
  Child child(program, {}, env, run.path() / "home", errorLog, cpu);
  const auto line = child.readLine(start + kFirstFrameTimeout);
  const auto arrived = Clock::now();

  long long reported = -1;
  if (!line || std::sscanf(line->c_str(), (scenario.line + " %lld").c_str(), &reported) != 1) {
    throw std::runtime_error(program.filename().string() + " did not print \"" + scenario.line + "\" (" +
                             (line ? "printed \"" + *line + "\"" : std::string("ended or timed out")) +
                             "); its standard error:\n" + readFile(errorLog));
  }
  if (!child.finish(arrived + kExitTimeout)) {
    throw std::runtime_error(program.filename().string() + " did not exit cleanly after its first frame; " +
                             "its standard error:\n" + readFile(errorLog));
  }
  return {std::chrono::duration<double, std::milli>(arrived - start).count(),
          reported,
          child.cpuMs(),
          child.userMs(),
          child.systemMs(),
          child.minorFaults()};
}

// The value below which the given share of the values lie (nearest rank).
template <typename T>
T quantile(std::vector<T> values, double share) {
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(rank, values.size() - 1)];
}

template <typename T>
T median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Series {
  Scenario scenario;
  std::vector<double> measured;
  std::vector<long long> reported;
  std::vector<double> cpu, user, system;
  std::vector<long> faults;
};

struct Options {
  int runs = 20;
  bool cachedOnly = false;  // the plain list and the cached home only
  int cpu = -1;             // the one processor every program runs on; any when negative
};

double loadAverage() {
  double load = -1;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  return load;
}

int run(const Options& options) {
  const int runs = options.runs;
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  const auto port = localServicePort();
  if (!port) return 2;

  // The cached home does not ask the service (it has no token): only the full set needs it.
  TempDir serviceData;
  std::optional<Child> service;
  if (!options.cachedOnly) {
    service.emplace(
        bin / "quorvanta-service",
        std::vector<std::string>{"--data", serviceData.path().string(), "--port", std::to_string(*port), "--quiet"},
        inheritedEnvironment(), serviceData.path(), serviceData.path() / "stderr.txt");
    const auto ready = service->readLine(Clock::now() + std::chrono::seconds(10));
    if (!ready || *ready != "port " + std::to_string(*port)) {
      std::fprintf(stderr,
                   "The local service did not start on port %d (is the port in use? configure with "
                   "-DQV_SERVICE_BASE_URL=http://127.0.0.1:<free port>):\n%s\n",
                   *port, readFile(serviceData.path() / "stderr.txt").c_str());
      return 2;
    }
  }

  const Scenario bare{"bare Qt window", bin / "startup_bare_window"};
  const Scenario list{"plain QListView", bin / "startup_list_window"};
  const Scenario app{"quorvanta", bin / "startup_bench_host"};
  const Scenario cached{"home, 1,000 cached", bin / "startup_bench_host", "QV_EXIT_AFTER_CACHED_LIST", "cached-list",
                        prepareCachedHome};
  std::vector<Series> series;
  for (const Scenario& s :
       options.cachedOnly ? std::vector<Scenario>{list, cached} : std::vector<Scenario>{bare, list, app, cached})
    series.push_back({s, {}, {}, {}, {}, {}, {}});
  const auto seriesNamed = [&](const std::string& name) -> size_t {
    for (size_t i = 0; i < series.size(); ++i)
      if (series[i].scenario.name == name) return i;
    return series.size();
  };

  const double loadBefore = loadAverage();
  for (auto& s : series) measureOnce(s.scenario, options.cpu);  // warm-up: page cache, font cache
  for (int i = 0; i < runs; ++i) {
    for (auto& s : series) {
      const Sample sample = measureOnce(s.scenario, options.cpu);
      s.measured.push_back(sample.measuredMs);
      s.reported.push_back(sample.reportedMs);
      s.cpu.push_back(sample.cpuMs);
      s.user.push_back(sample.userMs);
      s.system.push_back(sample.systemMs);
      s.faults.push_back(sample.minorFaults);
    }
  }
  const double loadAfter = loadAverage();
  if (service) {
    service->terminate();
    service->finish(Clock::now() + kExitTimeout);
  }

  std::printf("Process start to first frame: %d runs each, first start, offscreen%s, load average %.1f → %.1f", runs,
              options.cachedOnly ? "" : ", local service", loadBefore, loadAfter);
  if (options.cpu >= 0) std::printf(", on processor %d only", options.cpu);
  std::printf("\n\n");
  std::printf("%-20s %10s %10s %10s %14s %10s\n", "program", "median ms", "min ms", "max ms", "self-reported",
              "CPU ms");
  for (const auto& s : series) {
    std::printf("%-20s %10.1f %10.1f %10.1f %14lld %10.1f\n", s.scenario.name.c_str(), median(s.measured),
                *std::min_element(s.measured.begin(), s.measured.end()),
                *std::max_element(s.measured.begin(), s.measured.end()), median(s.reported), median(s.cpu));
  }
  std::printf(
      "\n(the cached series reports the number of meetings it listed, not a time; CPU ms is the median\n"
      "processor time of the program, all its threads, which a loaded machine changes less than the\n"
      "time to the frame)\n\n");

  // Processor time: the low end, which load only raises, and where it goes.
  std::printf("%-20s %9s %9s %9s %9s %9s %9s %12s\n", "processor time", "min ms", "p10 ms", "p25 ms", "median", "user",
              "system", "page faults");
  for (const auto& s : series) {
    std::printf("%-20s %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %12ld\n", s.scenario.name.c_str(), quantile(s.cpu, 0.0),
                quantile(s.cpu, 0.1), quantile(s.cpu, 0.25), median(s.cpu), median(s.user), median(s.system),
                median(s.faults));
  }
  std::printf("(user and system are medians: the kernel splits a program's time between them by samples)\n\n");
  // The program against the bare window; the cached home against the plain list of as many rows.
  // Both by the time to the frame and by the processor time, which a loaded machine changes less.
  const auto ratio = [&](size_t of, size_t to, double target) {
    const double value = median(series[of].measured) / median(series[to].measured);
    const double cpu = median(series[of].cpu) / median(series[to].cpu);
    std::printf("ratio %s / %s: %.2f, by CPU time %.2f (target: at most %.2f, %s)\n", series[of].scenario.name.c_str(),
                series[to].scenario.name.c_str(), value, cpu, target,
                value <= target && cpu <= target   ? "met"
                : value <= target || cpu <= target ? "met by one"
                                                   : "NOT met");
  };
  // By processor time at the low end, and the spread of the ratio of each round's neighbouring runs.
  const auto lowRatio = [&](size_t of, size_t to) {
    const Series& a = series[of];
    const Series& b = series[to];
    std::vector<double> rounds;
    for (size_t i = 0; i < a.cpu.size(); ++i) rounds.push_back(a.cpu[i] / b.cpu[i]);
    std::printf("%s / %s by processor time: min %.2f, p10 %.2f, median %.2f; per round %.2f [p25 %.2f, p75 %.2f]\n",
                a.scenario.name.c_str(), b.scenario.name.c_str(), quantile(a.cpu, 0.0) / quantile(b.cpu, 0.0),
                quantile(a.cpu, 0.1) / quantile(b.cpu, 0.1), median(a.cpu) / median(b.cpu), median(rounds),
                quantile(rounds, 0.25), quantile(rounds, 0.75));
  };
  if (!options.cachedOnly) {
    ratio(seriesNamed(app.name), seriesNamed(bare.name), 2.0);
    lowRatio(seriesNamed(app.name), seriesNamed(bare.name));
  }
  ratio(seriesNamed(cached.name), seriesNamed(list.name), 1.5);
  lowRatio(seriesNamed(cached.name), seriesNamed(list.name));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      options.runs = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--cached") == 0) {
      options.cachedOnly = true;
    } else if (std::strcmp(argv[i], "--cpu") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) >= 0) {
      options.cpu = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--cached] [--cpu K]\n", argv[0]);
      return 2;
    }
  }
  try {
    return run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "startup_bench: %s\n", e.what());
    return 1;
  }
}
