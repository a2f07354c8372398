// Recording through PulseAudio: a private sound server with null sinks stands in for the
// speakers and the microphone; a 1 kHz tone played into each must show up in the WAV at the
// time it was played.

#include <gtest/gtest.h>

#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/capture_session.h"
#include "capture/files.h"

extern char** environ;

using namespace kestrune;
namespace fs = std::filesystem;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A pulseaudio process of the test's own, reachable only through its socket in `dir`.
class PrivateSoundServer {
 public:
  explicit PrivateSoundServer(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir_);
    const std::string socket = (dir_ / "native").string();
    const std::string log = (dir_ / "server.log").string();
    std::vector<std::string> args{"pulseaudio",
                                  "-n",
                                  "--daemonize=no",
                                  "--exit-idle-time=-1",
                                  "--use-pid-file=no",
                                  // The priority a desktop gives its sound server: a busy machine
                                  // then delays the other processes, not the sound.
                                  "--high-priority=yes",
                                  "--realtime=yes",
                                  "--disable-shm=yes",
                                  "--log-target=file:" + log,
                                  "-L",
                                  "module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
                                  "-L",
                                  "module-null-sink sink_name=speakers rate=48000 channels=2",
                                  "-L",
                                  "module-null-sink sink_name=micfeed rate=44100 channels=1",
                                  "-L",
                                  "module-remap-source master=micfeed.monitor source_name=microphone"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("HOME", dir_.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", dir_.c_str(), 1);
    if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
      return;
    }
    server_ = "unix:" + socket;
    setenv("PULSE_SERVER", server_.c_str(), 1);
    for (int i = 0; i < 100 && !ready_; ++i) {
      Sleep(100);
      ready_ = Run("pactl info") == 0;
    }
    ready_ = ready_ && Run("pactl set-default-sink speakers") == 0 && Run("pactl set-default-source microphone") == 0;
  }
  ~PrivateSoundServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ready() const { return ready_; }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  std::string server_;
  bool ready_ = false;
};

// A playback stream into one sink of the server that runs from construction to destruction:
// silence, and a 1 kHz tone while the time its samples will sound is inside the tone's window.
// Keeping the sink busy holds its latency low from the start. The time the tone's first sample
// sounds is kept: on a loaded machine this thread may write it later than asked, and the
// recording is checked against what was played, not against the plan. A thread held up for
// longer than its short queue lasts lets the stream run dry, and the sink then plays the tone
// later than its samples were written for, by an amount the player cannot know; that is kept too.
class Player {
 public:
  Player(const char* sink, uint32_t rate) : rate_(rate) {
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = rate * 4 / 50;  // 20 ms
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    stream_ = pa_simple_new(nullptr, "kestrune test", PA_STREAM_PLAYBACK, sink, "tone", &spec, nullptr, &attr, &error);
    if (stream_) thread_ = std::thread([this] { Play(); });
  }
  ~Player() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (stream_) pa_simple_free(stream_);
  }
  explicit operator bool() const { return stream_ != nullptr; }

  // The tone sounds from `from` to `to` (clock times, 100 ns units).
  void ToneAt(int64_t from, int64_t to) {
    to_ = to;
    from_ = from;
  }

  // The clock time at which the tone's first sample reached the sink (INT64_MAX before that).
  int64_t ToneSounded() const { return sounded_; }
  // Whether the queue ahead of the sink ran out as the tone was due to start.
  bool RanDry() const { return ranDry_; }

 private:
  void Play() {
    const size_t frames = rate_ / 200;  // 5 ms
    const int64_t chunkTime = 50'000;
    int64_t queuedUntil = INT64_MAX;  // when what has been written will have played
    std::vector<float> chunk(frames);
    uint64_t phase = 0;
    while (!stop_) {
      // What is written now sounds once the samples queued before it have played.
      int error = 0;
      const pa_usec_t latency = pa_simple_get_latency(stream_, &error);
      const int64_t now = SystemClock().Now();
      const int64_t sounds = now + static_cast<int64_t>(latency) * 10;
      const bool on = sounds >= from_ && sounds < to_;
      if (on && sounded_ == INT64_MAX) sounded_ = sounds;
      // Everything written before had played by now: the sink has been waiting for this chunk.
      // Only the tone's start is measured: a wait then (or while the stream refills its first
      // 20 ms) leaves it unknown; a gap later in the tone does not move it.
      if (now > queuedUntil && sounded_ != INT64_MAX && queuedUntil <= sounded_ + 200'000) ranDry_ = true;
      queuedUntil = sounds + chunkTime;
      for (float& v : chunk) {
        v = on ? static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(phase) / rate_)) : 0.0f;
        ++phase;
      }
      if (pa_simple_write(stream_, chunk.data(), chunk.size() * sizeof(float), &error) < 0) break;
    }
  }

  uint32_t rate_;
  pa_simple* stream_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> from_{INT64_MAX};
  std::atomic<int64_t> to_{INT64_MAX};
  std::atomic<int64_t> sounded_{INT64_MAX};
  std::atomic<bool> ranDry_{false};
};

// The system's clock, whose readers can be held: while held, the capture threads wait in their
// next look at it, as threads that a busy machine does not get to run, and what the server sends
// piles up in their connections. The next look of the thread that made the clock (the stop taking
// its moment) lets them go. The wait is bounded so that a stop that never looks does not hang.
class HoldingClock : public Clock {
 public:
  int64_t Now() override {
    {
      std::unique_lock lock(mutex_);
      if (std::this_thread::get_id() == owner_) {
        held_ = false;
        released_.notify_all();
      } else {
        released_.wait_for(lock, std::chrono::seconds(5), [this] { return !held_; });
      }
    }
    return SystemClock().Now();
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }

 private:
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
};

// The WAV's samples (16 kHz mono).
std::vector<int16_t> WavSamples(const fs::path& wav) {
  std::vector<uint8_t> bytes(fs::file_size(wav));
  std::FILE* f = OpenFile(wav, "rb");
  EXPECT_TRUE(f);
  if (!f) return {};
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  std::vector<int16_t> samples((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

// The 1 kHz amplitude of each 20 ms window of the WAV (Goertzel).
std::vector<double> ToneLevels(const std::vector<int16_t>& s) {
  std::vector<double> levels;
  const int n = 320;
  const double coeff = 2.0 * std::cos(2.0 * M_PI * 1000.0 / 16000.0);
  for (size_t start = 0; start + n <= s.size(); start += n) {
    double q1 = 0, q2 = 0;
    for (int i = 0; i < n; ++i) {
      const double q0 = coeff * q1 - q2 + s[start + i] / 32768.0;
      q2 = q1;
      q1 = q0;
    }
    levels.push_back(std::sqrt(q1 * q1 + q2 * q2 - coeff * q1 * q2) * 2.0 / n);
  }
  return levels;
}

// Sample at which the tone level first passes half of its maximum, from `fromSample` on.
int64_t ToneOnset(const std::vector<double>& levels, int64_t fromSample, double threshold) {
  for (size_t w = static_cast<size_t>(fromSample / 320); w < levels.size(); ++w) {
    if (levels[w] > threshold) return static_cast<int64_t>(w) * 320;
  }
  return -1;
}

}  // namespace

TEST(PulseAudio, TonesIntoTheSpeakersAndTheMicrophoneLandInTheWavAtTheirTimes) {
  const fs::path dir = fs::temp_directory_path() / ("kestrune-pulse-" + std::to_string(getpid()));
  PrivateSoundServer server(dir / "server");
  if (!server.ready()) GTEST_SKIP() << "No PulseAudio server could be started (is pulseaudio installed?)";

  Player speakers("speakers", 48000), microphone("micfeed", 44100);
  ASSERT_TRUE(speakers && microphone);

  Sleep(1000);  // the sinks settle with the players running

  auto backend = CreatePlatformBackend();
  Clock& clock = SystemClock();
  const fs::path wav = dir / "rec.wav";
  std::string error;
  CaptureSession session(*backend, clock);
  const int64_t t0 = clock.Now();
  ASSERT_TRUE(session.Start(dir / "rec.system.pcm", dir / "rec.mic.pcm", wav, error)) << error;
  // Planned at 1 s and 2 s; checked at the time each really sounded.
  speakers.ToneAt(t0 + 10'000'000, t0 + 14'000'000);
  microphone.ToneAt(t0 + 20'000'000, t0 + 24'000'000);
  while (clock.Now() - t0 < 30'000'000) Sleep(5);
  const int64_t stopping = clock.Now();
  ASSERT_TRUE(session.Stop(wav, error)) << error;
  const int64_t stopped = clock.Now();

  const std::vector<int16_t> samples = WavSamples(wav);
  // As long as the session ran: from its start to the call that stopped it (which a loaded machine
  // may make late).
  const double seconds = samples.size() / 16000.0;
  EXPECT_GT(seconds, (stopping - t0) / 1e7 - 0.2);
  EXPECT_LT(seconds, (stopped - t0) / 1e7 + 0.2);

  const auto levels = ToneLevels(samples);
  double peak = 0;
  for (double l : levels) peak = std::max(peak, l);
  ASSERT_GT(peak, 0.3) << "no tone in the recording";
  ASSERT_NE(speakers.ToneSounded(), INT64_MAX);
  ASSERT_NE(microphone.ToneSounded(), INT64_MAX);
  // A player whose stream ran dry sounded its tone at a time the test cannot know.
  ASSERT_FALSE(speakers.RanDry()) << "the speakers' player fell behind the sink";
  ASSERT_FALSE(microphone.RanDry()) << "the microphone's player fell behind the sink";
  const int64_t systemOnset = ToneOnset(levels, 0, peak / 2);
  ASSERT_GE(systemOnset, 0) << "no tone from the speakers in the recording";
  const int64_t micOnset = ToneOnset(levels, systemOnset + 8000, peak / 2);
  ASSERT_GE(micOnset, 0) << "no tone from the microphone after the speakers' tone";
  const double systemAt = (speakers.ToneSounded() - t0) / 1e7, micAt = (microphone.ToneSounded() - t0) / 1e7;
  std::printf("tones played at %.3f s and %.3f s; found at %.3f s and %.3f s\n", systemAt, micAt, systemOnset / 16000.0,
              micOnset / 16000.0);
  EXPECT_NEAR(systemOnset / 16000.0, systemAt, 0.1);
  EXPECT_NEAR(micOnset / 16000.0, micAt, 0.1);
  // Between the tones and after them (0.3 s after each ended) the recording is quiet.
  EXPECT_LT(levels.at(static_cast<size_t>((systemAt + 0.7) * 50)), peak / 10);
  EXPECT_LT(levels.at(static_cast<size_t>((micAt + 0.7) * 50)), peak / 10);
}

// The capture threads read nothing of the last half second before the stop: the server's data
// for it waits in their connections, received by the library only in part or not at all. The stop
// still takes all of it.
TEST(PulseAudio, WhatTheServerSentBeforeTheStopIsRecorded) {
  const fs::path dir = fs::temp_directory_path() / ("kestrune-pulse-held-" + std::to_string(getpid()));
  PrivateSoundServer server(dir / "server");
  if (!server.ready()) GTEST_SKIP() << "No PulseAudio server could be started (is pulseaudio installed?)";

  Player speakers("speakers", 48000), microphone("micfeed", 44100);
  ASSERT_TRUE(speakers && microphone);
  Sleep(1000);  // the sinks settle with the players running

  auto backend = CreatePlatformBackend();
  HoldingClock clock;
  const fs::path wav = dir / "rec.wav";
  std::string error;
  CaptureSession session(*backend, clock);
  const int64_t t0 = clock.Now();
  ASSERT_TRUE(session.Start(dir / "rec.system.pcm", dir / "rec.mic.pcm", wav, error)) << error;
  Sleep(1000);
  clock.Hold();
  Sleep(500);
  const int64_t stopping = SystemClock().Now();  // still held: the stop's look lets them go
  ASSERT_TRUE(session.Stop(wav, error)) << error;
  const int64_t stopped = SystemClock().Now();

  // As long as the session ran, from its start to the stop, as the first test checks it.
  const double seconds = WavSamples(wav).size() / 16000.0;
  EXPECT_GT(seconds, (stopping - t0) / 1e7 - 0.2);
  EXPECT_LT(seconds, (stopped - t0) / 1e7 + 0.2);
}
