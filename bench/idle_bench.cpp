// Idle cost of the program: a signed-in user's home screen with 50 ready meetings, none processing,
// left alone.
//
// The benchmark sets up what a signed-in start needs, in fresh folders: a display of its own (Xvfb),
// a private session bus with an unlocked keyring (dbus-daemon, gnome-keyring-daemon), the local
// service on the port of the address the app was built for (in this process, with 50 uploaded
// meetings that are ready), a sign-in with an e-mail code, and the token in the keyring where the
// app keeps it. The program is started as startup_bench_host (the program's start-up); it reads
// the token, asks the service and shows its meetings. The benchmark checks that home loaded them
// from the service before it measures.
//
// After a settling time it reads /proc/<pid>/stat (processor time) and /proc/<pid>/task/*/status
// (context switches: every wake-up of a thread is one) at the start and at the end of the window,
// and prints the wake-ups per minute (the main thread, whose timers are the app's own, and all
// threads) and the processor share against the targets (at most 2 wake-ups a minute of the app's
// own timers, at most 0.1 % processor), and the requests the program sent meanwhile.
//
// The app's own timers are counted inside the program too: the benchmark's build of the
// application (QV_COUNT_TIMERS) counts every timer event the main thread delivers, by receiver,
// and writes the counts when it gets SIGUSR1. The table of the measured window is printed with the
// timer firings per minute against the same target.
//
//   idle_bench [--seconds N] [--settle N]     (default 300 s measured after 10 s of settling, which
//                                             start once home has its meetings)

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "local_service_port.h"
#include "quorvanta_service/service.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kMeetings = 50;
constexpr const char* kEmail = "idle@example.com";

struct Sample {
  double cpuSeconds = 0;
  long long mainSwitches = 0;
  std::map<std::string, long long> threadSwitches;  // by thread id
  long long rssKb = 0;
};

// The wake-ups of every thread between two samples; a thread that started meanwhile counts from 0
// (one that ended meanwhile is not seen).
long long allWakeUps(const Sample& a, const Sample& b) {
  long long n = 0;
  for (const auto& [thread, switches] : b.threadSwitches) {
    const auto before = a.threadSwitches.find(thread);
    n += switches - (before == a.threadSwitches.end() ? 0 : before->second);
  }
  return n;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path.string());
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
    s.threadSwitches[task.path().filename().string()] = n;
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

// A started program; stopped (SIGTERM, then SIGKILL) when the object goes.
class Process {
 public:
  // `input`, when given, is written to the program's standard input, which is then closed.
  // `keepFd`, when given, stays open in the program under its number.
  Process(const std::string& name, std::vector<std::string> argv, const std::vector<std::string>& env,
          const fs::path& workDir, const fs::path& log, const std::optional<std::string>& input = std::nullopt,
          int keepFd = -1)
      : name_(name), log_(log) {
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    for (auto& e : envCopy) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string dir = workDir.string(), logPath = log.string();
    int in[2] = {-1, -1};
    if (input && pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
      const int out = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (devNull < 0 || out < 0 || dup2(input ? in[0] : devNull, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0 ||
          chdir(dir.c_str()) != 0 || (keepFd >= 0 && fcntl(keepFd, F_SETFD, 0) != 0))
        _exit(127);
      execvpe(args[0], args.data(), envp.data());
      _exit(127);
    }
    if (input) {
      close(in[0]);
      [[maybe_unused]] const auto written = write(in[1], input->data(), input->size());
      close(in[1]);
    }
  }
  ~Process() { stop(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& name() const { return name_; }
  std::string output() const { return readFile(log_); }

  // Whether it still runs (false once it ended; its status is then collected).
  bool running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, &status_, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
  }

  // Waits for the end of a short-lived program; true when it exited with 0.
  bool succeeded(std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    while (running()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
  }

  void stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    for (int i = 0; i < 200 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  std::string name_;
  fs::path log_;
  pid_t pid_ = -1;
  int status_ = 0;
};

// Polls `condition` until it holds; throws with `what` after the limit.
template <typename F>
void waitFor(const std::string& what, F condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto deadline = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > deadline) throw std::runtime_error("timed out waiting for " + what);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// A short, valid recording, as the recorder writes one: a 16 kHz mono 16-bit WAV holding a second of
// a quiet tone (the service refuses audio without samples).
std::string shortRecording() {
  constexpr std::uint32_t kRate = 16000, kSamples = kRate;
  const auto u32 = [](std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const auto u16 = [](std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
  };
  std::string wav("RIFF", 4);
  u32(wav, 36 + kSamples * 2);
  wav.append("WAVEfmt ", 8);
  u32(wav, 16);
  u16(wav, 1);  // PCM
  u16(wav, 1);  // mono
  u32(wav, kRate);
  u32(wav, kRate * 2);
  u16(wav, 2);
  u16(wav, 16);
  wav.append("data", 4);
  u32(wav, kSamples * 2);
  for (std::uint32_t i = 0; i < kSamples; ++i) {
    const double tone = 1000.0 * std::sin(2 * 3.14159265358979 * 440.0 * i / kRate);
    u16(wav, static_cast<std::uint16_t>(static_cast<std::int16_t>(tone)));
  }
  return wav;
}

// Registers a device, signs in with the e-mail code the service issued, uploads the meetings and
// lets them become ready. Returns the signed-in token.
std::string signInWithMeetings(quorvanta::service::Service& service, int port) {
  httplib::Client client("127.0.0.1", port);
  const auto post = [&](const std::string& path, const std::string& token, const json& body) {
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto answer = client.Post(path, headers, body.dump(), "application/json");
    if (!answer || answer->status != 200)
      throw std::runtime_error("the service refused " + path + " (" +
                               (answer ? std::to_string(answer->status) : std::string("no answer")) + ")");
    return json::parse(answer->body);
  };
  const std::string device = post("/api/register", "", {{"device_id", "idle-bench-device"}, {"platform", "linux"}})
                                 .at("token")
                                 .get<std::string>();
  post("/api/auth/otp/request", device, {{"email", kEmail}});
  const auto code = service.lastOtpCode(kEmail);
  if (!code) throw std::runtime_error("the service issued no sign-in code");
  const std::string token =
      post("/api/auth/otp/verify", device, {{"email", kEmail}, {"code", *code}}).at("token").get<std::string>();

  const httplib::Headers auth{{"Authorization", "Bearer " + token}};
  const std::string audio = shortRecording();
  for (int i = 0; i < kMeetings; ++i) {
    const std::string name = "meeting-" + std::to_string(i) + ".wav";
    const httplib::MultipartFormDataItems items{{"client_upload_id", name, "", ""},
                                                {"duration_sec", std::to_string(600 + i), "", ""},
                                                {"title", "Meeting " + std::to_string(i), "", ""},
                                                {"audio", audio, name, "audio/wav"}};
    auto answer = client.Post("/api/meetings", auth, items);
    if (!answer || answer->status != 200)
      throw std::runtime_error("the service refused upload " + std::to_string(i) + " (" +
                               (answer ? std::to_string(answer->status) : std::string("no answer")) + ")");
  }
  service.finishProcessing();
  return token;
}

// The environment of the program and its helpers: ours, with the fresh folders, the private bus
// and the private display.
std::vector<std::string> environmentFor(const fs::path& root, const std::string& bus, const std::string& display) {
  std::vector<std::string> env{"HOME=" + (root / "home").string(),
                               "XDG_CONFIG_HOME=" + (root / "config").string(),
                               "XDG_DATA_HOME=" + (root / "data").string(),
                               "XDG_CACHE_HOME=" + (root / "cache").string(),
                               "XDG_STATE_HOME=" + (root / "state").string(),
                               "XDG_RUNTIME_DIR=" + (root / "runtime").string(),
                               "QT_QPA_PLATFORM=xcb",
                               "DISPLAY=" + display,
                               "QV_COUNT_TIMERS=" + (root / "timers.txt").string(),
                               "DBUS_SESSION_BUS_ADDRESS=" + bus};
  for (char** entry = environ; *entry; ++entry) {
    const std::string item = *entry;
    const std::string name = item.substr(0, item.find('=') + 1);
    bool overridden = false;
    for (const auto& e : env) overridden = overridden || e.rfind(name, 0) == 0;
    if (!overridden) env.push_back(item);
  }
  return env;
}

// A session bus of our own that starts nothing by itself: the keyring is started here.
std::string busConfig(const fs::path& socket) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig><type>session</type><listen>unix:path=" +
         socket.string() +
         "</listen><auth>EXTERNAL</auth>"
         "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
}

bool nameOwned(const std::vector<std::string>& env, const fs::path& root, const std::string& name) {
  Process query("dbus-send",
                {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:" + name},
                env, root, root / "dbus-send.txt");
  return query.succeeded(std::chrono::seconds(10)) && query.output().find("boolean true") != std::string::npos;
}

std::string randomPassword() {
  std::random_device random;
  char text[33];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", random(), random(), random(), random());
  return text;
}

int run(int seconds, int settle) {
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  const auto port = localServicePort();
  if (!port) return 2;

  std::string pattern = (fs::temp_directory_path() / "qv-idle-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  const fs::path root = pattern;
  struct Cleanup {
    fs::path root;
    ~Cleanup() {
      std::error_code ignored;
      fs::remove_all(root, ignored);
    }
  } cleanup{root};
  for (const char* folder : {"home", "config", "data", "cache", "state", "runtime", "service"})
    fs::create_directories(root / folder);
  fs::permissions(root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  const fs::path socket = root / "runtime" / "bus";

  // A display of our own: the program idles as on a desktop (the offscreen platform warns at every
  // window it shows, and the app reports each warning to the service).
  int displayPipe[2];
  if (pipe2(displayPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  Process display("Xvfb",
                  {"Xvfb", "-displayfd", std::to_string(displayPipe[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                   "tcp"},
                  environmentFor(root, "", ""), root, root / "xvfb.txt", std::nullopt, displayPipe[1]);
  close(displayPipe[1]);
  std::string displayNumber;
  for (char c; read(displayPipe[0], &c, 1) == 1 && c != '\n';) displayNumber += c;
  close(displayPipe[0]);
  if (displayNumber.empty()) throw std::runtime_error("Xvfb did not start:\n" + display.output());
  const auto env = environmentFor(root, "unix:path=" + socket.string(), ":" + displayNumber);

  // The service first: without its port there is nothing to measure.
  quorvanta::service::ServiceOptions options;
  options.dataDir = root / "service";
  options.processingDelay = std::chrono::hours(1);  // ready only when told, after the uploads
  quorvanta::service::Service service(options);
  try {
    service.start(*port);
  } catch (const std::exception& e) {
    std::fprintf(stderr,
                 "The local service did not start on port %d (%s; is the port in use? configure with "
                 "-DQV_SERVICE_BASE_URL=http://127.0.0.1:<free port>).\n",
                 *port, e.what());
    return 2;
  }
  const std::string token = signInWithMeetings(service, *port);

  writeFile(root / "bus.conf", busConfig(socket));
  Process bus("dbus-daemon", {"dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + (root / "bus.conf").string()},
              env, root, root / "dbus.txt");
  waitFor("the session bus", [&] { return fs::exists(socket) || !bus.running(); });
  if (!bus.running()) throw std::runtime_error("dbus-daemon did not start:\n" + bus.output());
  // A non-empty password makes the keyring daemon create and unlock a "login" keyring, no prompt.
  Process keyring("gnome-keyring-daemon", {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                  env, root, root / "keyring.txt", randomPassword());
  waitFor("the keyring on the session bus", [&] {
    if (!keyring.running()) throw std::runtime_error("gnome-keyring-daemon ended:\n" + keyring.output());
    return nameOwned(env, root, "org.freedesktop.secrets");
  });
  // Where the app keeps its token: the Secret Service item of QtKeychain's schema for the
  // service "Quorvanta" and the key "token".
  Process store("secret-tool",
                {"secret-tool", "store", "--label=Quorvanta token", "user", "token", "server", "Quorvanta", "type",
                 "plaintext"},
                env, root, root / "secret-tool.txt", token);
  if (!store.succeeded(std::chrono::seconds(10)))
    throw std::runtime_error("secret-tool could not store the token:\n" + store.output());

  // A user who signed in before on this computer.
  writeFile(root / "config" / "Haldricor" / "Quorvanta.ini", "[General]\nsigned_in_before=true\n");
  service.clearRequests();
  Process app("quorvanta", {(bin / "startup_bench_host").string()}, env, root / "home", root / "stderr.txt");
  // Home must load the meetings from the service with the stored token; the settling time runs
  // from then.
  const auto listed = [&] {
    const auto list = service.lastRequest("GET", "/api/meetings");
    return list && list->status == 200;
  };
  const auto loadDeadline = Clock::now() + std::chrono::seconds(60);
  while (app.running() && !listed() && Clock::now() < loadDeadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::seconds(settle));
  if (!app.running()) {
    std::fprintf(stderr, "the program ended early; its standard error:\n%s\n", app.output().c_str());
    return 1;
  }
  const auto list = service.lastRequest("GET", "/api/meetings");
  if (!list || list->status != 200) {
    std::fprintf(stderr,
                 "home did not load the meetings from the service (%s); the program's standard error:\n%s\n",
                 list ? ("answered " + std::to_string(list->status)).c_str() : "not asked", app.output().c_str());
    std::fprintf(stderr, "the requests it sent:\n");
    for (const auto& request : service.requests())
      std::fprintf(stderr, "  %s %s: %d\n", request.method.c_str(), request.path.c_str(), request.status);
    return 1;
  }
  const auto settling = timerCounts(app.pid(), root / "timers.txt");
  const size_t requestsBefore = service.requests().size();
  const Sample a = sample(app.pid());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const Sample b = sample(app.pid());
  const auto counts = timerCounts(app.pid(), root / "timers.txt");
  const auto requests = service.requests();
  app.stop();

  const double minutes = seconds / 60.0;
  const double mainPerMinute = (b.mainSwitches - a.mainSwitches) / minutes;
  const double allPerMinute = allWakeUps(a, b) / minutes;
  const double cpuPercent = 100.0 * (b.cpuSeconds - a.cpuSeconds) / seconds;
  std::printf("Idle home, signed in, %d meetings from the local service, nothing processing: %d s after %d s of "
              "settling\n\n",
              kMeetings, seconds, settle);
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

  // The program's requests carry the token it started with; others came from another program on
  // this port (or from the program with a new token).
  std::map<std::string, long long> asked;
  long long ours = 0, others = 0;
  for (size_t i = std::min(requestsBefore, requests.size()); i < requests.size(); ++i) {
    if (requests[i].header("Authorization") != "Bearer " + token) {
      ++others;
      continue;
    }
    ++ours;
    ++asked[requests[i].method + " " + requests[i].path];
  }
  std::printf("\nthe program's requests to the service in the measured window: %lld\n", ours);
  for (const auto& [request, count] : asked) std::printf("%10lld  %s\n", count, request.c_str());
  if (others) std::printf("(and %lld requests without the token the program started with)\n", others);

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
  // A process of ours that ends must not end the benchmark.
  signal(SIGPIPE, SIG_IGN);
  try {
    return run(seconds, settle);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "idle_bench: %s\n", e.what());
    return 1;
  }
}
