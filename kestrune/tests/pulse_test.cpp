// Recording through PulseAudio: a private sound server with null sinks stands in for the
// speakers and the microphone; a 1 kHz tone played into each must show up in the WAV at the
// time it was played.

#include <gtest/gtest.h>

#include <pulse/pulseaudio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "capture/capture_session.h"
#include "capture/files.h"
#include "holding_clock.h"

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
// silence, and a 1 kHz tone at a sample index chosen when the tone is asked for. Keeping the
// sink busy holds its latency low from the start.
//
// The stream is written seconds ahead of what the sink plays, so a player thread that a busy
// machine holds up does not let it run dry: the sink plays the stream's samples one after the
// other at its rate, and a sample's index tells when it sounds. That mapping comes from the
// server's own timing: the sample at the stream's read index sounds after the sink's latency, as
// of a moment between a clock read before the timing request and one when its answer arrives.
// The stream is measured all along and the reading with the tightest bracket is used.
class Player {
 public:
  Player(const char* sink, uint32_t rate) : rate_(rate) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_) return;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "kestrune test");
    if (!context_) return;
    pa_context_set_state_callback(context_, [](pa_context*, void* loop) { Signal(loop); }, loop_);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    if (pa_threaded_mainloop_start(loop_) < 0) return;
    Locked lock(loop_);
    pa_context_state_t state;
    while ((state = pa_context_get_state(context_)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
      pa_threaded_mainloop_wait(loop_);
    if (state != PA_CONTEXT_READY) return;

    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, 1};
    stream_ = pa_stream_new(context_, "tone", &spec, nullptr);
    if (!stream_) return;
    pa_stream_set_state_callback(stream_, [](pa_stream*, void* loop) { Signal(loop); }, loop_);
    pa_stream_set_underflow_callback(stream_, [](pa_stream*, void* self) { static_cast<Player*>(self)->RanOut(); }, this);
    // The sink's latency follows the short target length; what is written beyond it waits in the
    // stream's queue, which holds the whole lead.
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(Frames(kLead + 10'000'000) * sizeof(float));
    attr.tlength = rate * 4 / 50;  // 20 ms
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    if (pa_stream_connect_playback(stream_, sink, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0) return;
    pa_stream_state_t streamState;
    while ((streamState = pa_stream_get_state(stream_)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(streamState))
      pa_threaded_mainloop_wait(loop_);
    if (streamState != PA_STREAM_READY) return;
    Fill();
    timer_ = pa_context_rttime_new(context_, pa_rtclock_now() + kTick, &Player::Tick, this);
    ready_ = timer_ != nullptr;
  }
  ~Player() {
    if (!loop_) return;
    {
      Locked lock(loop_);
      if (timer_) pa_threaded_mainloop_get_api(loop_)->time_free(timer_);
      if (stream_) {
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
      }
      if (context_) {
        pa_context_disconnect(context_);
        pa_context_unref(context_);
      }
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }
  explicit operator bool() const { return ready_; }

  // Whether the sink plays the stream and it has been measured. A sink that has been idle
  // rendered silence well ahead and takes the first samples only after it.
  bool Playing() {
    Locked lock(loop_);
    return best_.width != INT64_MAX;
  }

  // Places a tone of `length` (100 ns units) at the samples that sound from `from` (clock time)
  // on, or at the first sample not yet written if those are written already. Returns when it
  // sounds, as far as the stream has been measured so far.
  int64_t ToneAt(int64_t from, int64_t length) {
    Locked lock(loop_);
    if (best_.width == INT64_MAX) return INT64_MAX;
    toneStart_ = std::max(written_, best_.index + Frames(from - best_.sounds));
    toneEnd_ = toneStart_ + Frames(length);
    return SoundsAt(toneStart_);
  }

  // The clock time at which the tone's first sample sounded (INT64_MAX without a tone).
  int64_t ToneSounded() {
    Locked lock(loop_);
    return toneStart_ == INT64_MAX ? INT64_MAX : SoundsAt(toneStart_);
  }
  // How far that time may be off: half the bracket of the reading it comes from.
  int64_t ToneUncertainty() {
    Locked lock(loop_);
    return best_.width / 2;
  }
  // Whether the sink found the stream empty in a way that leaves the tone's time unknown.
  bool RanDry() {
    Locked lock(loop_);
    return ranDryUnknown_ || stale_;
  }

 private:
  static constexpr int64_t kLead = 20'000'000;  // 2 s written ahead of the sink
  static constexpr pa_usec_t kTick = 10'000;    // written up and measured every 10 ms

  // Holds the main loop's lock: its thread runs the callbacks.
  struct Locked {
    explicit Locked(pa_threaded_mainloop* l) : loop(l) { pa_threaded_mainloop_lock(loop); }
    ~Locked() { pa_threaded_mainloop_unlock(loop); }
    pa_threaded_mainloop* loop;
  };
  static void Signal(void* loop) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0); }

  // The sample at `index` sounds at clock time `sounds`.
  struct Reading {
    int64_t index = 0;
    int64_t sounds = 0;
    int64_t width = INT64_MAX;  // of the clock bracket around the server's reading
  };

  int64_t Frames(int64_t time) const { return time * rate_ / 10'000'000; }
  int64_t SoundsAt(int64_t index) const {
    return best_.sounds + (index - best_.index) * 10'000'000 / static_cast<int64_t>(rate_);
  }

  static void Tick(pa_mainloop_api*, pa_time_event* timer, const struct timeval*, void* data) {
    auto* self = static_cast<Player*>(data);
    self->Fill();
    self->Measure();
    pa_context_rttime_restart(self->context_, timer, pa_rtclock_now() + kTick);
  }

  // Writes the stream up to the lead ahead of the last index read.
  void Fill() {
    std::vector<float> chunk;
    while (written_ < read_ + Frames(kLead)) {
      chunk.resize(static_cast<size_t>(std::min<int64_t>(read_ + Frames(kLead) - written_, rate_ / 10)));
      for (float& v : chunk) {
        const int64_t n = written_++;
        v = n >= toneStart_ && n < toneEnd_
                ? static_cast<float>(0.5 * std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(n) / rate_))
                : 0.0f;
      }
      if (pa_stream_write(stream_, chunk.data(), chunk.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    }
  }

  void Measure() {
    if (measuring_) return;
    const int64_t before = SystemClock().Now();
    pa_operation* op = pa_stream_update_timing_info(stream_, &Player::Measured, this);
    if (!op) return;
    measuring_ = true;
    before_ = before;
    pa_operation_unref(op);
  }

  // The sink found the stream empty: the samples after that sound later than a reading taken
  // before tells, and the samples before it earlier than one taken after. Only readings on the
  // tone's side of it count.
  void RanOut() {
    const int64_t at = pa_stream_get_underflow_index(stream_);
    if (at < 0) {
      ranDryUnknown_ = true;
    } else if (toneStart_ < at / static_cast<int64_t>(sizeof(float))) {
      frozen_ = true;
    } else {
      stale_ = true;
    }
  }

  static void Measured(pa_stream* stream, int success, void* data) {
    const int64_t after = SystemClock().Now();
    auto* self = static_cast<Player*>(data);
    self->measuring_ = false;
    const pa_timing_info* info = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (!info || info->read_index_corrupt || !info->playing) return;
    self->read_ = info->read_index / static_cast<int64_t>(sizeof(float));
    const int64_t width = after - self->before_;
    if (!self->frozen_ && (self->stale_ || width < self->best_.width)) {
      self->stale_ = false;
      self->best_.index = self->read_;
      self->best_.sounds = self->before_ + width / 2 + static_cast<int64_t>(info->sink_usec) * 10;
      self->best_.width = width;
    }
  }

  uint32_t rate_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* timer_ = nullptr;
  bool ready_ = false;
  // Below: used under the main loop's lock.
  int64_t written_ = 0;  // samples written
  int64_t read_ = 0;     // samples the sink had taken at the last reading
  int64_t toneStart_ = INT64_MAX, toneEnd_ = INT64_MAX;
  bool measuring_ = false;
  int64_t before_ = 0;
  Reading best_;
  bool stale_ = false;          // best_ was read before the stream last ran dry, ahead of the tone
  bool frozen_ = false;         // the stream ran dry after the tone began: no reading after counts
  bool ranDryUnknown_ = false;  // it ran dry at a place the server did not tell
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
  for (int i = 0; i < 1000 && !(speakers.Playing() && microphone.Playing()); ++i) Sleep(10);
  ASSERT_TRUE(speakers.Playing() && microphone.Playing()) << "the sinks never took the players' streams";

  auto backend = CreatePlatformBackend();
  // The recording's time line begins half a second before the start: each stream's first samples
  // then lie beyond the writer's tolerance (100 ms) and are placed at their times. With the time
  // line beginning at the start, a stream that opens within the tolerance has its first sample
  // written at the beginning, and with it the whole track that much early (the writer corrects
  // nothing within its tolerance); the tones' places would then tell how fast each stream opened,
  // not where the recorder puts the server's samples.
  constexpr int64_t kOriginLead = 5'000'000;
  HoldingClock clock(SystemClock());
  const fs::path wav = dir / "rec.wav";
  CaptureError error;
  CaptureSession session(*backend, clock);
  clock.Advance(-kOriginLead);
  const int64_t t0 = clock.Now();  // the time line's beginning, as the start takes it
  ASSERT_TRUE(session.Start(dir / "rec.system.pcm", dir / "rec.mic.pcm", wav, error)) << error;
  clock.Advance(kOriginLead);
  // Planned at 2.5 s after the start and a second later; the players' streams are written 2 s
  // ahead, so a late plan moves a tone later (still known), and the microphone's keeps its second
  // after the speakers'. The recording goes on a second past the last tone.
  const int64_t systemPlanned = speakers.ToneAt(t0 + kOriginLead + 25'000'000, 4'000'000);
  ASSERT_NE(systemPlanned, INT64_MAX) << "the speakers' stream was never measured";
  const int64_t micPlanned =
      microphone.ToneAt(std::max(t0 + kOriginLead + 35'000'000, systemPlanned + 10'000'000), 4'000'000);
  ASSERT_NE(micPlanned, INT64_MAX) << "the microphone's stream was never measured";
  while (clock.Now() < micPlanned + 10'000'000) Sleep(5);
  const int64_t stopping = clock.Now();
  ASSERT_TRUE(session.Stop(wav, error)) << error;
  const int64_t stopped = clock.Now();

  const std::vector<int16_t> samples = WavSamples(wav);
  // As long as the time line ran: from its beginning to the call that stopped it (which a loaded
  // machine may make late).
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
  std::printf("tones played at %.3f s and %.3f s (each known to %.1f ms and %.1f ms); found at %.3f s and %.3f s\n",
              systemAt, micAt, speakers.ToneUncertainty() / 1e4, microphone.ToneUncertainty() / 1e4,
              systemOnset / 16000.0, micOnset / 16000.0);
  EXPECT_NEAR(systemOnset / 16000.0, systemAt, 0.1);
  EXPECT_NEAR(micOnset / 16000.0, micAt, 0.1);
  // Between the tones and after them (0.3 s after each ended) the recording is quiet.
  const auto window = [](double at) { return static_cast<size_t>(at * 50); };
  ASSERT_LT(window(micAt + 0.7), levels.size()) << "the recording ends before the microphone's tone has died away";
  EXPECT_LT(levels.at(window(systemAt + 0.7)), peak / 10);
  EXPECT_LT(levels.at(window(micAt + 0.7)), peak / 10);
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
  HoldingClock clock(SystemClock());
  const fs::path wav = dir / "rec.wav";
  CaptureError error;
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
