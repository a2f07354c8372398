// Recordings with the synthetic audio system: start, stop, mixdown and the failure texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#if !defined(_WIN32)
#include <sys/resource.h>

#include <csignal>
#endif
#if defined(__linux__)
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <string>
#endif

#include "capture/capture_session.h"
#include "capture/files.h"
#include "capture/synthetic_backend.h"
#include "capture/track_writer.h"
#include "holding_clock.h"
#include "test_folders.h"
#include "test_time.h"

using namespace kestrune;
namespace fs = std::filesystem;

namespace {

struct SessionFixture : ::testing::Test {
  Clock& clock = SystemClock();
  SyntheticBackend backend{clock};
  qvtest::FreshFolder folder{"kestrune-session-" +
                             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
  fs::path dir = folder.path;
  fs::path wav = dir / "42.wav";
  fs::path systemTrack = dir / "42.system.pcm";
  fs::path micTrack = dir / "42.mic.pcm";


  std::vector<int16_t> WavSamples() const {
    std::vector<uint8_t> bytes(fs::file_size(wav));
    std::FILE* f = OpenFile(wav, "rb");
    EXPECT_TRUE(f);
    if (!f) return {};
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    std::vector<int16_t> out((bytes.size() - 44) / 2);
    std::memcpy(out.data(), bytes.data() + 44, out.size() * 2);
    return out;
  }

  static void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// First sample from which a 20 ms window is loud.
int64_t Onset(const std::vector<int16_t>& s, int64_t from, int threshold) {
  for (int64_t i = from; i + 320 < static_cast<int64_t>(s.size()); i += 16) {
    int loud = 0;
    for (int64_t j = i; j < i + 320; ++j) loud += std::abs(s[j]) > threshold;
    if (loud > 300) return i;
  }
  return -1;
}

}  // namespace

#if defined(__linux__)
namespace {
// What this program asked to be put on the disk, in order: the file's path, and whether the
// watched file and the file named by g_named existed at that moment.
struct Synced {
  std::string path;
  bool watchedThere;
  bool namedThere;
};
std::mutex g_syncMutex;
std::vector<Synced> g_synced;
fs::path g_watched;
fs::path g_named;

std::vector<Synced> SyncedSoFar() {
  std::lock_guard lock(g_syncMutex);
  return g_synced;
}
}  // namespace

// Every fsync of this program passes here on its way to the system.
extern "C" int fsync(int fd) {
  std::error_code ec;
  const fs::path target = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  {
    std::lock_guard lock(g_syncMutex);
    g_synced.push_back({target.string(), !g_watched.empty() && fs::exists(g_watched, ec),
                        !g_named.empty() && fs::exists(g_named, ec)});
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

TEST_F(SessionFixture, TheTracksAndTheWavReachTheDiskBeforeTheTracksGo) {
  {
    std::lock_guard lock(g_syncMutex);
    g_synced.clear();
    g_watched = systemTrack;
    g_named = wav;
  }
  const std::string trackPath = fs::canonical(dir).string() + "/42.system.pcm";
  const auto syncsOf = [](const std::string& path) {
    const auto all = SyncedSoFar();
    return std::count_if(all.begin(), all.end(), [&](const Synced& s) { return s.path == path; });
  };
  CaptureSession session(backend, clock);
  CaptureError error;
  ASSERT_TRUE(session.Start(systemTrack, micTrack, wav, error)) << error;
  // While recording, the tracks reach the disk every few seconds (not only the system's cache).
  for (int i = 0; i < qvtest::scaled(400) && syncsOf(trackPath) == 0; ++i) Sleep(25);
  EXPECT_GT(syncsOf(trackPath), 0) << "the track was put on the disk while recording";
  ASSERT_TRUE(session.Stop(wav, error)) << error;

  // Then the WAV, and the folder that names it, both while the tracks were still there. Until the
  // WAV is complete and on the disk it goes by another name: nothing that takes WAV files by
  // their name (the draft list) finds it half-written.
  const auto all = SyncedSoFar();
  const std::string wavPath = fs::canonical(wav).string(), folderPath = fs::canonical(dir).string();
  const auto wavAt =
      std::find_if(all.begin(), all.end(), [&](const Synced& s) { return s.path.rfind(wavPath, 0) == 0; });
  ASSERT_NE(wavAt, all.end()) << "the WAV was put on the disk";
  EXPECT_TRUE(wavAt->watchedThere) << "before the tracks were removed";
  EXPECT_NE(wavAt->path, wavPath) << "under a name of its own";
  EXPECT_FALSE(wavAt->namedThere) << "nothing by the WAV's name before it is complete";
  const auto folderAt = std::find_if(wavAt, all.end(), [&](const Synced& s) { return s.path == folderPath; });
  ASSERT_NE(folderAt, all.end()) << "its folder was put on the disk after it";
  EXPECT_TRUE(folderAt->watchedThere) << "before the tracks were removed";
  EXPECT_FALSE(fs::exists(systemTrack));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"42.wav"}) << "the WAV alone is left, by its name";
  std::lock_guard lock(g_syncMutex);
  g_watched.clear();
  g_named.clear();
}
#endif

TEST_F(SessionFixture, ThreeSecondsFromTwoDevicesLineUpInTheWav) {
  const int64_t t0 = clock.Now();
  auto burst = [t0](double from, double to) {
    return [t0, from, to](int64_t t) {
      const double s = static_cast<double>(t - t0) / 1e7;
      return s >= from && s < to ? 0.8 : 0.02;
    };
  };
  SyntheticDevice speakers;
  speakers.id = "speakers-1";
  speakers.format = {48000, 2, SampleFormat::float32, 8};
  speakers.signal = burst(1.0, 1.2);
  backend.Set(Flow::render, speakers);
  SyntheticDevice mic;
  mic.id = "mic-1";
  mic.idReadable = false;  // never taken for a changed device
  mic.format = {44100, 1, SampleFormat::int16, 2};
  mic.packetFrames = 441;
  mic.signal = burst(2.0, 2.2);
  backend.Set(Flow::capture, mic);

  CaptureSession session(backend, clock);
  CaptureError error;
  ASSERT_TRUE(session.Start(systemTrack, micTrack, wav, error)) << error;
  EXPECT_TRUE(session.recording());
  Sleep(1500);
  backend.SetDefaultId(Flow::render, "speakers-2");  // a new default playback device
  Sleep(1500);
  const int64_t elapsed = (clock.Now() - t0) * 16000 / 10'000'000;
  ASSERT_TRUE(session.Stop(wav, error)) << error;
  EXPECT_FALSE(session.recording());

  EXPECT_EQ(backend.opens(Flow::render), 2) << "the loopback moves to the new default device";
  EXPECT_EQ(backend.opens(Flow::capture), 1) << "a stream without a readable id is not reopened";
  EXPECT_FALSE(fs::exists(systemTrack));
  EXPECT_FALSE(fs::exists(micTrack));

  const auto samples = WavSamples();
  EXPECT_NEAR(static_cast<double>(samples.size()), static_cast<double>(elapsed), 1600.0);
  const int64_t system = Onset(samples, 0, 10000);
  const int64_t microphone = Onset(samples, system + 4000, 10000);
  EXPECT_NEAR(static_cast<double>(system), 16000.0, 1600.0);
  EXPECT_NEAR(static_cast<double>(microphone), 32000.0, 1600.0);
}

TEST_F(SessionFixture, NoRenderDeviceFailsStartAndLeavesNoTracks) {
  SyntheticDevice none;
  none.present = false;
  backend.Set(Flow::render, none);
  CaptureSession session(backend, clock);
  CaptureError error;
  EXPECT_FALSE(session.Start(systemTrack, micTrack, wav, error));
  EXPECT_EQ(error.text, "No speakers or headphones found to record from.");
  EXPECT_FALSE(session.recording());
  EXPECT_FALSE(fs::exists(systemTrack)) << "an empty track would later pass for a recording";
  EXPECT_FALSE(fs::exists(micTrack));
  EXPECT_FALSE(session.Stop(wav, error));
  EXPECT_EQ(error.text, "Not currently recording.");
}

TEST_F(SessionFixture, ARecordingWithoutASampleLeavesNoTracks) {
  SyntheticDevice slow;
  slow.packetFrames = 48000 * 60;  // the first packet would come after a minute
  backend.Set(Flow::render, slow);
  backend.Set(Flow::capture, slow);
  CaptureSession session(backend, clock);
  CaptureError error;
  ASSERT_TRUE(session.Start(systemTrack, micTrack, wav, error)) << error;
  EXPECT_FALSE(session.Stop(wav, error));
  EXPECT_EQ(error.text, "The recording produced no audio.");
  EXPECT_FALSE(fs::exists(wav));
  EXPECT_FALSE(fs::exists(systemTrack)) << "an empty track would later pass for a recording";
  EXPECT_FALSE(fs::exists(micTrack));
}

TEST_F(SessionFixture, StartFailuresAndTheirTexts) {
  struct Case {
    const char* name;
    std::function<void(SyntheticBackend&)> setup;
    fs::path folder;
    const char* error;
  };
  const std::vector<Case> cases{
      {"missing folder", [](SyntheticBackend&) {}, "absent", "Could not create the recording files."},
      {"no audio system", [](SyntheticBackend& b) { b.SetContextError("Could not reach the Windows audio system."); },
       "", "Could not reach the Windows audio system."},
      {"device refuses",
       [](SyntheticBackend& b) {
         SyntheticDevice d;
         d.openError = "The audio device refused to start capturing.";
         b.Set(Flow::render, d);
       },
       "", "The audio device refused to start capturing."},
      {"device never answers",
       [](SyntheticBackend& b) {
         SyntheticDevice d;
         d.openDelayMs = 600;
         b.Set(Flow::render, d);
       },
       "", "The audio device did not respond."},
  };
  for (const auto& c : cases) {
    SyntheticBackend b(clock);
    c.setup(b);
    CaptureSession session(b, clock, /*startTimeoutMs=*/200);
    const fs::path folder = c.folder.empty() ? dir : dir / c.folder;
    CaptureError error;
    EXPECT_FALSE(session.Start(folder / "x.system.pcm", folder / "x.mic.pcm", folder / "x.wav", error)) << c.name;
    EXPECT_EQ(error.text, c.error) << c.name;
    EXPECT_FALSE(session.recording()) << c.name;
  }
  EXPECT_FALSE(fs::exists(dir / "absent"));
}

TEST_F(SessionFixture, WithoutMicrophoneTheSystemSoundIsRecordedAlone) {
  SyntheticDevice none;
  none.present = false;
  backend.Set(Flow::capture, none);
  SyntheticDevice speakers;
  speakers.format = {8000, 6, SampleFormat::int32, 24};
  speakers.packetFrames = 80;
  speakers.signal = [](int64_t) { return 0.3; };
  backend.Set(Flow::render, speakers);
  CaptureSession session(backend, clock);
  CaptureError error;
  ASSERT_TRUE(session.Start(systemTrack, micTrack, wav, error)) << error;
  Sleep(400);
  EXPECT_NEAR(session.GetLevel(), 0.3, 0.01);
  ASSERT_TRUE(session.Stop(wav, error)) << error;
  const auto samples = WavSamples();
  ASSERT_GT(samples.size(), 3000u);
  // A constant signal: after the interpolator's first sample every one sits at 0.9 of full scale.
  // The stream opens after the time line began; one that a busy machine held back longer than the
  // writer's tolerance has that much silence in front.
  const size_t lead = static_cast<size_t>(
      std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; }) - samples.begin());
  ASSERT_LT(lead + 100, samples.size());
  EXPECT_EQ(samples[lead + 100], 29490);
  EXPECT_EQ(samples[samples.size() - 10], 29490);
}

TEST_F(SessionFixture, DestroyedWhileRecordingTheRecordingIsFinished) {
  {
    CaptureSession session(backend, clock);
    CaptureError error;
    ASSERT_TRUE(session.Start(systemTrack, micTrack, wav, error)) << error;
    Sleep(300);
  }
  ASSERT_TRUE(fs::exists(wav));
  EXPECT_GT(fs::file_size(wav), 44u + 2 * 3000);
  EXPECT_FALSE(fs::exists(systemTrack));
  EXPECT_FALSE(fs::exists(micTrack));
}

// The capture threads read nothing of the last three seconds before the stop: the stop still
// takes those seconds from the streams, and nothing after the stop moment.
TEST_F(SessionFixture, WhatTheStreamsHeldAtTheStopIsRecorded) {
  HoldingClock held;
  SyntheticBackend heldBackend{held};
  SyntheticDevice speakers;
  speakers.signal = [](int64_t) { return 0.3; };
  heldBackend.Set(Flow::render, speakers);
  SyntheticDevice mic;
  mic.format = {44100, 1, SampleFormat::int16, 2};
  mic.packetFrames = 441;
  mic.signal = [](int64_t) { return 0.3; };
  heldBackend.Set(Flow::capture, mic);
  CaptureSession session(heldBackend, held);
  CaptureError error;
  ASSERT_TRUE(session.Start(systemTrack, micTrack, wav, error)) << error;
  held.HoldAndAdvance(30'000'000);
  ASSERT_TRUE(session.Stop(wav, error)) << error;
  const auto samples = WavSamples();
  EXPECT_NEAR(static_cast<double>(samples.size()), 48000.0, 16.0);
  ASSERT_GT(samples.size(), 100u);
  // Both sources sound to the end: the mix of the two constant signals stays at one level.
  EXPECT_EQ(samples[samples.size() - 10], samples[samples.size() / 2]);
  EXPECT_GT(samples[samples.size() - 10], 9000);
}

// The stream opens only when its capture thread runs, after the time line began; a busy machine
// holds that thread a while (here for 300 ms), and the time line is silent until the stream's
// first packet. What the stream delivered is measured from that packet on.
TEST_F(SessionFixture, SilentAndMistimedPacketsStillFillTheTimeLine) {
  for (const int heldMs : {0, 300}) {
    SCOPED_TRACE(heldMs);
    SyntheticDevice speakers;
    // Every other packet silent, every third one with a timestamp error, all positions 30 ms off.
    // The first packet sounds and is timed, so that the first sound is where the stream begins.
    speakers.flags = [](int64_t p) { return (p % 2 ? kPacketSilent : 0u) | (p % 3 == 1 ? kPacketTimestampError : 0u); };
    speakers.timestampOffset = 300'000;
    speakers.openDelayMs = heldMs;
    backend.Set(Flow::render, speakers);
    SyntheticDevice none;
    none.present = false;
    backend.Set(Flow::capture, none);
    CaptureSession session(backend, clock);
    CaptureError error;
    const int64_t t0 = clock.Now();
    ASSERT_TRUE(session.Start(systemTrack, micTrack, wav, error)) << error;
    const int64_t started = clock.Now();  // the stream is open by now
    Sleep(500);
    const int64_t elapsed = (clock.Now() - t0) * 16000 / 10'000'000;
    ASSERT_TRUE(session.Stop(wav, error)) << error;
    const auto samples = WavSamples();
    EXPECT_NEAR(static_cast<double>(samples.size()), static_cast<double>(elapsed), 1600.0);

    const auto first = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
    ASSERT_NE(first, samples.end());
    // The silence in front is the time the stream took to open: at least as long as its thread was
    // held, at most as long as the start took (and the packets' 30 ms); within the time line's
    // tolerance nothing is put in front.
    const int64_t lead = first - samples.begin();
    EXPECT_GE(lead, (heldMs + 30) * 16 > kTrackTolerance ? (heldMs + 30) * 16 : 0);
    EXPECT_LE(lead, (started + speakers.timestampOffset - t0) * 16000 / 10'000'000 + 1);
    const auto zeros = std::count(first, samples.end(), int16_t{0});
    EXPECT_NEAR(static_cast<double>(zeros) / static_cast<double>(samples.end() - first), 0.5, 0.1);
  }
}

#if !defined(_WIN32)
TEST_F(SessionFixture, ATrackThatCannotBeWrittenKeepsWhatWasRecordedAndSaysSo) {
  CaptureSession session(backend, clock);
  std::vector<fs::path> reported;  // written by a capture thread, read after Stop joined it
  session.SetOnWriteFailure([&reported](const fs::path& output) { reported.push_back(output); });
  CaptureError error;
  // Every write of the system track fails, as on a full disk; the microphone's track is whole.
  ASSERT_TRUE(session.Start("/dev/full", micTrack, wav, error)) << error;
  Sleep(1500);  // more than a flush of the track
  ASSERT_TRUE(session.Stop(wav, error)) << error;
  EXPECT_TRUE(session.cutShort());
  EXPECT_EQ(reported, std::vector<fs::path>{wav}) << "the failure is reported as it happens, once";
  const auto samples = WavSamples();
  EXPECT_NEAR(static_cast<double>(samples.size()), 1.5 * 16000, 3200);
  EXPECT_EQ(samples[samples.size() / 2], 29490) << "the microphone alone, at 0.9 of full scale";
  EXPECT_FALSE(fs::exists(micTrack));
  EXPECT_TRUE(fs::exists("/dev/full")) << "only regular files are removed";

  ASSERT_TRUE(session.Start(systemTrack, micTrack, wav, error)) << error;
  Sleep(200);
  ASSERT_TRUE(session.Stop(wav, error)) << error;
  EXPECT_FALSE(session.cutShort()) << "a later recording written in full";
  EXPECT_EQ(reported.size(), 1u);
}

// A disk that is full before the recording starts (here: files may not grow past 1,000 bytes):
// start fails at once instead of recording nothing, and leaves no track behind.
TEST_F(SessionFixture, ADiskAlreadyFullRefusesTheStartAndLeavesNoTracks) {
  CaptureSession session(backend, clock);
  CaptureError error;
  bool started = true;
  {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited{1000, before.rlim_max};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    started = session.Start(systemTrack, micTrack, wav, error);
    if (started) session.Stop(wav, error);
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
  }
  EXPECT_FALSE(started);
  EXPECT_EQ(error.text, "There is no room on the disk for the recording.");
  EXPECT_FALSE(session.recording());
  EXPECT_FALSE(fs::exists(systemTrack));
  EXPECT_FALSE(fs::exists(micTrack));

  // With room again the same session records, and the probe left nothing in the tracks.
  ASSERT_TRUE(session.Start(systemTrack, micTrack, wav, error)) << error;
  Sleep(300);
  ASSERT_TRUE(session.Stop(wav, error)) << error;
  EXPECT_LT(WavSamples().size(), 16000u) << "the second that tried the disk is not in the recording";
}
#endif

#if defined(__linux__)
namespace {
// A small disk, for real: in the outer run, runs the calling test again in a mount namespace of
// its own on a tmpfs of `size`, checks that run's outcome and answers none (or skips the test
// where there are no such namespaces); in that inner run, answers the tmpfs.
std::optional<fs::path> OnSmallDisk(const std::string& size) {
  if (const char* inner = std::getenv("KESTRUNE_SMALL_DISK")) return fs::path(inner);
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  [&] {
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mount namespace here";
    const fs::path mountPoint = fs::temp_directory_path() / "kestrune-small-disk";
    fs::create_directories(mountPoint);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string command = "unshare -rm sh -c 'mount -t tmpfs -o size=" + size + " none " + mountPoint.string() +
                                " || exit 77; KESTRUNE_SMALL_DISK=" + mountPoint.string() + " exec " + self +
                                " --gtest_filter=" + name + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs mount here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run on the small disk failed";
  }();
  return std::nullopt;
}
}  // namespace

// A disk that fills during the recording: there is then no room for the WAV beside the tracks.
TEST(FullDisk, TheTracksOfAFullDiskBecomeTheWavInTheirOwnSpace) {
  const std::optional<fs::path> dir = OnSmallDisk("320k");
  if (!dir) return;
  Clock& clock = SystemClock();
  SyntheticBackend backend{clock};
  CaptureSession session(backend, clock);
  CaptureError error;
  ASSERT_TRUE(session.Start(*dir / "1.system.pcm", *dir / "1.mic.pcm", *dir / "1.wav", error)) << error;
  // Two tracks of 64,000 bytes a second fill 320 KiB in about 2.6 s.
  std::this_thread::sleep_for(std::chrono::milliseconds(3500));
  ASSERT_TRUE(session.Stop(*dir / "1.wav", error)) << error;
  EXPECT_TRUE(session.cutShort());
  const auto size = fs::file_size(*dir / "1.wav");
  EXPECT_GT(size, 44u + 2 * 16000 * 2) << "over two seconds of audio";
  EXPECT_FALSE(fs::exists(*dir / "1.system.pcm"));
  EXPECT_FALSE(fs::exists(*dir / "1.mic.pcm"));
}

// The tracks were written in full, but what the disk has left is too little for the WAV beside
// them: the WAV is written into their own space, whole.
TEST(FullDisk, AWavWithoutRoomBesideWholeTracksIsWrittenIntoTheirSpace) {
  const std::optional<fs::path> dir = OnSmallDisk("1m");
  if (!dir) return;
  Clock& clock = SystemClock();
  SyntheticBackend backend{clock};
  // Packets of three seconds: after the first the track stands still for three seconds, time
  // for the disk to fill and the recording to stop.
  SyntheticDevice speakers;
  speakers.packetFrames = 48000 * 3;
  backend.Set(Flow::render, speakers);
  SyntheticDevice none;
  none.present = false;
  backend.Set(Flow::capture, none);
  const fs::path wav = *dir / "1.wav", track = *dir / "1.system.pcm";
  CaptureSession session(backend, clock);
  CaptureError error;
  ASSERT_TRUE(session.Start(track, *dir / "1.mic.pcm", wav, error)) << error;
  std::error_code ec;
  for (int i = 0; i < qvtest::scaled(400) && fs::file_size(track, ec) < 3 * 63000; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  ASSERT_GE(fs::file_size(track), 3u * 63000) << "the first packet reached the track";
  {
    std::FILE* filler = OpenFile(*dir / "filler", "wb");
    ASSERT_TRUE(filler);
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const std::vector<char> block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {}
    std::fclose(filler);
  }
  ASSERT_TRUE(session.Stop(wav, error)) << error;
  EXPECT_FALSE(session.cutShort()) << "the tracks were whole";
  EXPECT_TRUE(session.mixedInPlace());
  EXPECT_NEAR(static_cast<double>(fs::file_size(wav) - 44) / 2, 3 * 16000, 16);
  EXPECT_FALSE(fs::exists(track));
  EXPECT_FALSE(fs::exists(*dir / "1.mic.pcm"));
  EXPECT_FALSE(fs::exists(PartialWavPath(wav))) << "nothing half-written is left";
}
#endif

TEST_F(SessionFixture, TracksLeftByAKilledRecordingAreMixedAndRemoved) {
  const auto writeTrack = [](const fs::path& path, std::vector<float> samples) {
    std::FILE* f = OpenFile(path, "wb");
    ASSERT_TRUE(f);
    std::fwrite(samples.data(), sizeof(float), samples.size(), f);
    std::fputc(0x7f, f);  // a sample torn by the kill
    std::fclose(f);
  };
  writeTrack(systemTrack, std::vector<float>(16000, 0.25f));
  writeTrack(micTrack, std::vector<float>(8000, 0.2f));
  CaptureError error;
  ASSERT_TRUE(RecoverTracks(systemTrack, micTrack, wav, error)) << error;
  const auto samples = WavSamples();
  ASSERT_EQ(samples.size(), 16000u);
  EXPECT_EQ(samples[0], 29490);                                 // 0.45 × 2 → 0.9
  EXPECT_EQ(samples[12000], int16_t(0.25f * 2.0f * 32767.0f));  // the system track alone
  EXPECT_FALSE(fs::exists(systemTrack));
  EXPECT_FALSE(fs::exists(micTrack));

  // Tracks without a sample hold nothing to keep: they go, and there is no WAV.
  fs::remove(wav);
  writeTrack(systemTrack, {});
  fs::resize_file(systemTrack, 0);
  EXPECT_FALSE(RecoverTracks(systemTrack, micTrack, wav, error));
  EXPECT_EQ(error.text, "The recording produced no audio.");
  EXPECT_FALSE(fs::exists(systemTrack));
  EXPECT_FALSE(fs::exists(wav));
}
