// A mixdown killed at any moment loses nothing: each case runs a mixdown in a child process (this
// program again) that kills itself, as abruptly as the system allows, at one point of it; the next
// start's recovery then runs, and its WAV must be byte for byte the WAV of a mixdown that was
// never interrupted. The points are reached by the mixdown's own test hooks, never by timing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "capture/capture_session.h"
#include "capture/files.h"
#include "capture/mix_record.h"
#include "capture/mix_to_wav.h"
#include "test_folders.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

using namespace kestrune;
using test_hooks::MixPoint;
namespace fs = std::filesystem;

namespace {

constexpr const char* kChildVariable = "KESTRUNE_MIX_CHILD";
#if defined(_WIN32)
constexpr int kKilledCode = 137;  // the exit code a killed child has on Windows
#endif
constexpr int kUnreachedCode = 3;  // the child finished without reaching its point

// What a child runs: the mixdown of a stop, or the recovery at start; "full" ones find no room for
// the WAV beside the tracks (their first write fails as on a full disk) and mix in place.
enum class Mixdown { stop, stopFull, recover, recoverFull };

const char* MixdownName(Mixdown run) {
  switch (run) {
    case Mixdown::stop: return "stop";
    case Mixdown::stopFull: return "stop-full";
    case Mixdown::recover: return "recover";
    case Mixdown::recoverFull: return "recover-full";
  }
  return "";
}

const char* PointName(MixPoint point) {
  switch (point) {
    case MixPoint::wavBlock: return "wavBlock";
    case MixPoint::wavWritten: return "wavWritten";
    case MixPoint::wavSynced: return "wavSynced";
    case MixPoint::wavPlaced: return "wavPlaced";
    case MixPoint::trackRemoved: return "trackRemoved";
    case MixPoint::recordCreated: return "recordCreated";
    case MixPoint::recordSynced: return "recordSynced";
    case MixPoint::blockHalf: return "blockHalf";
    case MixPoint::blockSynced: return "blockSynced";
    case MixPoint::markSynced: return "markSynced";
    case MixPoint::progressSynced: return "progressSynced";
    case MixPoint::headerWritten: return "headerWritten";
    case MixPoint::hostCut: return "hostCut";
    case MixPoint::hostRenamed: return "hostRenamed";
    case MixPoint::recordRemoved: return "recordRemoved";
  }
  return "";
}

[[noreturn]] void KillSelf() {
#if defined(_WIN32)
  TerminateProcess(GetCurrentProcess(), kKilledCode);
#else
  raise(SIGKILL);
#endif
  std::abort();
}

ChunkPeaks PeaksOf(const fs::path& track) {
  ChunkPeaks peaks;
  std::FILE* f = OpenFile(track, "rb");
  if (!f) return peaks;
  std::vector<float> chunk(kMixChunk);
  size_t got;
  while ((got = std::fread(chunk.data(), sizeof(float), chunk.size(), f)) > 0) {
    float peak = 0.0f;
    for (size_t i = 0; i < got; ++i) peak = std::max(peak, std::fabs(chunk[i]));
    peaks.push_back(peak);
  }
  std::fclose(f);
  return peaks;
}

// The child: "<run> <point> <index> <folder>" in kChildVariable. Runs the mixdown of the folder's
// recording "rec" and kills itself at the point.
int MixdownChild(const std::string& order) {
  char runName[32] = {}, pointName[32] = {};
  unsigned long long index = 0;
  const size_t folderAt = order.find('|');
  if (folderAt == std::string::npos || std::sscanf(order.c_str(), "%31s %31s %llu", runName, pointName, &index) != 3) {
    return 2;
  }
  const fs::path dir = PathFromUtf8(order.substr(folderAt + 1));
  Mixdown run = Mixdown::stop;
  for (Mixdown r : {Mixdown::stop, Mixdown::stopFull, Mixdown::recover, Mixdown::recoverFull})
    if (std::strcmp(MixdownName(r), runName) == 0) run = r;
  const bool full = run == Mixdown::stopFull || run == Mixdown::recoverFull;
  test_hooks::SetMixHook([&](MixPoint point, uint64_t at) {
    if (std::strcmp(PointName(point), pointName) == 0 && at == index) KillSelf();
    return full && point == MixPoint::wavBlock;
  });
  const fs::path system = dir / "rec.system.pcm", mic = dir / "rec.mic.pcm", wav = dir / "rec.wav";
  CaptureError error;
  if (run == Mixdown::stop || run == Mixdown::stopFull) {
    // As a stop does it: with the chunk peaks that the track writers gathered.
    const ChunkPeaks systemPeaks = PeaksOf(system), micPeaks = PeaksOf(mic);
    bool inPlace = false;
    MixDown(system, mic, wav, MixHints{&systemPeaks, &micPeaks}, error, inPlace);
  } else {
    RecoverTracks(system, mic, wav, error);
  }
  return kUnreachedCode;
}

// Runs this program as a child with `order`; true when the child was killed.
bool KilledChild(const std::string& order, std::string& outcome) {
#if defined(_WIN32)
  _putenv_s(kChildVariable, order.c_str());
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  _putenv_s(kChildVariable, "");
  if (!started) {
    outcome = "could not start";
    return false;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  outcome = "exit code " + std::to_string(code);
  return code == kKilledCode;
#else
  setenv(kChildVariable, order.c_str(), 1);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  char* argv[] = {const_cast<char*>(self.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ);
  unsetenv(kChildVariable);
  if (spawned != 0) {
    outcome = "could not start";
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  outcome = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                : "exit code " + std::to_string(WEXITSTATUS(status));
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
#endif
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::error_code ec;
  std::vector<uint8_t> bytes(static_cast<size_t>(fs::file_size(path, ec)));
  if (ec) return {};
  std::FILE* f = OpenFile(path, "rb");
  if (!f) return {};
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  return bytes;
}

void WriteTrack(const fs::path& path, const std::vector<float>& samples, bool tornEnd) {
  std::FILE* f = OpenFile(path, "wb");
  ASSERT_TRUE(f);
  ASSERT_EQ(std::fwrite(samples.data(), sizeof(float), samples.size(), f), samples.size());
  if (tornEnd) std::fputc(0x3f, f);  // a sample cut by the kill of the recording
  ASSERT_EQ(std::fclose(f), 0);
}

struct Kill {
  Mixdown run;
  MixPoint point;
  uint64_t index = 0;
};

std::string Describe(const Kill& kill) {
  return std::string(MixdownName(kill.run)) + " killed at " + PointName(kill.point) + " " + std::to_string(kill.index);
}

// The order for a child that runs `kill` on the recording in `dir`.
std::string Order(const Kill& kill, const fs::path& dir) {
  return std::string(MixdownName(kill.run)) + " " + PointName(kill.point) + " " + std::to_string(kill.index) + " |" +
         dir.string();
}

struct CrashFixture : ::testing::Test {
  fs::path root = fs::temp_directory_path() / qvtest::runFolderName("kestrune-crash-test");
  // Longer than one block of the WAV beside the tracks (262,144 samples) and than many blocks of
  // the in-place mixdown (14: 64, 42, 84, ... samples); the system track is the longer one and
  // ends in a torn sample, the microphone's has a peak that sets the gain.
  std::vector<float> system = Tone(300000, 0.3f, 0.013f), mic = Tone(181234, 0.2f, 0.0041f);
  std::vector<uint8_t> expected;

  static std::vector<float> Tone(size_t n, float amplitude, float step) {
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = amplitude * std::sin(step * static_cast<float>(i)) + 0.001f * (i % 7);
    return v;
  }

  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(root);
    mic[150000] = 0.55f;
    // The WAV of a mixdown that nothing interrupted.
    const fs::path dir = root / "expected";
    fs::create_directories(dir);
    ASSERT_NO_FATAL_FAILURE(WriteTrack(dir / "rec.system.pcm", system, true));
    ASSERT_NO_FATAL_FAILURE(WriteTrack(dir / "rec.mic.pcm", mic, false));
    CaptureError error;
    ASSERT_TRUE(MixToWav(dir / "rec.system.pcm", dir / "rec.mic.pcm", dir / "rec.wav", error)) << error;
    expected = ReadBytes(dir / "rec.wav");
    ASSERT_EQ(expected.size(), 44u + 2 * system.size());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // A recording stopped (or killed) with its two tracks, and the room its start kept.
  fs::path Recording(const std::string& name) {
    const fs::path dir = root / name;
    fs::create_directories(dir);
    WriteTrack(dir / "rec.system.pcm", system, true);
    WriteTrack(dir / "rec.mic.pcm", mic, false);
    EXPECT_TRUE(ReserveMixRoom(dir / "rec.wav"));
    return dir;
  }

  // Runs the kills one after another on the recording, then the next start's recovery, and checks
  // that its WAV is the uninterrupted one and that nothing else is left.
  void KillThenRecover(const std::string& name, const std::vector<Kill>& kills) {
    const fs::path dir = Recording(name);
    for (const Kill& kill : kills) {
      std::string outcome;
      EXPECT_TRUE(KilledChild(Order(kill, dir), outcome))
          << Describe(kill) << ": the child was not killed there (" << outcome << ")";
    }
    ExpectRecoveredWhole(dir);
  }

  // The next start's recovery: its WAV is the uninterrupted one, and nothing else is left.
  void ExpectRecoveredWhole(const fs::path& dir) {
    CaptureError error;
    ASSERT_TRUE(RecoverTracks(dir / "rec.system.pcm", dir / "rec.mic.pcm", dir / "rec.wav", error)) << error;
    EXPECT_TRUE(ReadBytes(dir / "rec.wav") == expected) << "the recovered WAV differs from the uninterrupted one";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename() != "rec.wav") left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << "left beside the WAV: " << ::testing::PrintToString(left);
  }
};

}  // namespace

// The mixdown of a stop and of a recovery, beside the tracks: killed while the WAV is written,
// before it is on the disk, before it takes its name, between the removal of the tracks.
TEST_F(CrashFixture, AMixdownBesideTheTracksKilledAnywhereIsRecoveredWhole) {
  for (Mixdown run : {Mixdown::stop, Mixdown::recover}) {
    for (const Kill& kill : std::vector<Kill>{{run, MixPoint::wavBlock, 0},
                                              {run, MixPoint::wavBlock, 1},
                                              {run, MixPoint::wavWritten},
                                              {run, MixPoint::wavSynced},
                                              {run, MixPoint::wavPlaced},
                                              {run, MixPoint::trackRemoved}}) {
      SCOPED_TRACE(Describe(kill));
      KillThenRecover(Describe(kill), {kill});
    }
  }
}

// The mixdown into the tracks' own space (no room beside them), of a stop and of a recovery:
// killed before its record is written or on the disk, in the middle of a block, after a block but
// before the record says so, after the record does, and in each of the last steps.
TEST_F(CrashFixture, AMixdownInTheTracksSpaceKilledAnywhereIsRecoveredWhole) {
  for (Mixdown run : {Mixdown::stopFull, Mixdown::recoverFull}) {
    std::vector<Kill> kills{{run, MixPoint::recordCreated}, {run, MixPoint::recordSynced}};
    for (uint64_t block : {0, 1, 2, 6, 13}) {
      kills.push_back({run, MixPoint::blockHalf, block});
      kills.push_back({run, MixPoint::blockSynced, block});
      kills.push_back({run, MixPoint::markSynced, block});
      kills.push_back({run, MixPoint::progressSynced, block});
    }
    for (MixPoint point : {MixPoint::headerWritten, MixPoint::hostCut, MixPoint::hostRenamed, MixPoint::recordRemoved})
      kills.push_back({run, point});
    for (const Kill& kill : kills) {
      SCOPED_TRACE(Describe(kill));
      KillThenRecover(Describe(kill), {kill});
    }
  }
}

// The recovery of an interrupted in-place mixdown, killed in turn: it goes on from the record, in
// the block it reached, at a later block, and in its last steps; a third start finishes it.
TEST_F(CrashFixture, TheRecoveryOfAnInterruptedInPlaceMixdownKilledAnywhereIsRecoveredWhole) {
  const Kill first{Mixdown::stopFull, MixPoint::blockHalf, 6};
  for (const Kill& second : std::vector<Kill>{{Mixdown::recover, MixPoint::blockHalf, 6},
                                              {Mixdown::recover, MixPoint::blockSynced, 6},
                                              {Mixdown::recover, MixPoint::progressSynced, 9},
                                              {Mixdown::recover, MixPoint::headerWritten},
                                              {Mixdown::recover, MixPoint::hostRenamed},
                                              {Mixdown::recover, MixPoint::recordRemoved}}) {
    SCOPED_TRACE(Describe(second));
    KillThenRecover("again " + Describe(second), {first, second});
  }
  // Killed once more in the same block, then in the one after.
  KillThenRecover("three times", {{Mixdown::recoverFull, MixPoint::blockSynced, 3},
                                  {Mixdown::recover, MixPoint::blockHalf, 4},
                                  {Mixdown::recover, MixPoint::blockHalf, 5}});
}

// Every file of the folder with its bytes.
std::map<std::string, std::vector<uint8_t>> FolderBytes(const fs::path& dir) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = ReadBytes(entry.path());
  return files;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = OpenFile(path, "wb");
  ASSERT_TRUE(f);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  ASSERT_EQ(std::fclose(f), 0);
}

// Two starts' recoveries, and then a mixdown in place, each fail with the kind that says that the
// mixdown could not be finished, and leave every file of the recording's folder as it was.
void ExpectKeptAsItIs(const fs::path& dir) {
  const auto before = FolderBytes(dir);
  for (int start = 1; start <= 2; ++start) {
    CaptureError error;
    EXPECT_FALSE(RecoverTracks(dir / "rec.system.pcm", dir / "rec.mic.pcm", dir / "rec.wav", error))
        << "start " << start;
    EXPECT_EQ(error.kind, Failure::unfinishedMix) << "start " << start << ": " << error;
    EXPECT_TRUE(FolderBytes(dir) == before) << "start " << start << " changed the files";
  }
  CaptureError error;
  EXPECT_FALSE(MixToWavInPlace(dir / "rec.system.pcm", dir / "rec.mic.pcm", dir / "rec.wav", error));
  EXPECT_EQ(error.kind, Failure::unfinishedMix);
  EXPECT_TRUE(FolderBytes(dir) == before) << "a mixdown in place changed the files";
}

// An in-place mixdown killed once it may have converted samples, whose record is then lost or
// damaged by something outside the program: the next starts take nothing of the half-converted
// track for raw floats. They fail with the kind that says so and leave every file as it was, so
// that nothing is sent or deleted on a guess. Killed before the first sample was converted, the
// same damage costs nothing: the tracks are still raw and mixed whole.
TEST_F(CrashFixture, AnInPlaceMixdownWhoseRecordIsLostOrDamagedIsKeptAsItIs) {
  MixRecord shape;
  shape.saved.resize(static_cast<size_t>(SavedSamples(system.size())));
  const size_t slots = shape.Bytes() - 48;  // the two progress slots end the record
  const struct Damage {
    const char* name;
    std::function<void(const fs::path& record)> apply;
  } damages[] = {
      {"removed", [](const fs::path& record) { fs::remove(record); }},
      {"cut to 0 bytes", [](const fs::path& record) { fs::resize_file(record, 0); }},
      {"cut to 40 bytes", [](const fs::path& record) { fs::resize_file(record, 40); }},
      {"overwritten with garbage",
       [](const fs::path& record) {
         std::vector<uint8_t> garbage(4096);
         for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);
         WriteBytes(record, garbage);
       }},
      {"both progress slots zeroed",
       [slots](const fs::path& record) {
         std::vector<uint8_t> bytes = ReadBytes(record);
         std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(slots), bytes.begin() + static_cast<std::ptrdiff_t>(slots + 48), 0);
         WriteBytes(record, bytes);
       }},
      {"replaced by another mixdown's record",
       [](const fs::path& record) {
         MixRecord other;
         ASSERT_EQ(ReadMixRecord(record, other), RecordRead::valid);
         other.gain *= 0.5f;
         other.done = 0;
         File file(OpenFile(record, "wb"));
         ASSERT_TRUE(file && WriteMixRecord(file.get(), other));
       }},
  };
  const std::vector<Kill> converting{{Mixdown::stopFull, MixPoint::blockHalf, 0},
                                     {Mixdown::stopFull, MixPoint::progressSynced, 1},
                                     {Mixdown::recoverFull, MixPoint::blockSynced, 6},
                                     {Mixdown::stopFull, MixPoint::headerWritten},
                                     {Mixdown::recoverFull, MixPoint::hostCut}};
  for (const Kill& kill : converting) {
    for (const Damage& damage : damages) {
      const std::string name = Describe(kill) + ", record " + damage.name;
      SCOPED_TRACE(name);
      const fs::path dir = Recording(name);
      std::string outcome;
      ASSERT_TRUE(KilledChild(Order(kill, dir), outcome)) << outcome;
      ASSERT_NO_FATAL_FAILURE(damage.apply(MixRecordPath(dir / "rec.wav")));
      ExpectKeptAsItIs(dir);
    }
  }
  for (const Damage& damage : damages) {
    if (std::string(damage.name) == "replaced by another mixdown's record") continue;  // needs a record
    SCOPED_TRACE(std::string("before the first block, record ") + damage.name);
    const fs::path dir = Recording(std::string("unconverted ") + damage.name);
    std::string outcome;
    ASSERT_TRUE(KilledChild(std::string("stop-full recordSynced 0 |") + dir.string(), outcome)) << outcome;
    ASSERT_NO_FATAL_FAILURE(damage.apply(MixRecordPath(dir / "rec.wav")));
    ExpectRecoveredWhole(dir);
  }
}

// A backup or sync tool puts back an older copy of the record, well formed and of the same
// mixdown, while the track went on: its progress is trusted only where the track's own proves it.
// One block behind, all that a kill between the two or a torn update of the record leaves, the
// mixdown goes on from where the track got (also with the next block half written over the floats
// the record would convert again) and the WAV is whole. Further behind, the floats of the blocks
// between may be gone: the recording is kept as it is and never mixed from them.
TEST_F(CrashFixture, AnOlderCopyOfTheRecordPutBackIsTrustedOnlyOneBlockBehindTheTrack) {
  // Blocks of this recording: 0 [0, 64), 1 [64, 106), 2 [106, 190), 3 [190, 358), ...,
  // 12 [86038, 172054), 13 [172054, 300000), the last.
  const struct Case {
    const char* name;
    Kill copied;  // the kill after which the record is copied
    Kill killed;  // the recovery's kill after which the copy is put back
    bool whole;   // recovered whole; else kept as it is
  } cases[] = {
      {"1 block behind, the record as first written",
       {Mixdown::stopFull, MixPoint::recordSynced},
       {Mixdown::recover, MixPoint::progressSynced, 0},
       true},
      {"1 block behind",
       {Mixdown::stopFull, MixPoint::progressSynced, 5},
       {Mixdown::recover, MixPoint::progressSynced, 6},
       true},
      {"1 block behind, the next block half written",
       {Mixdown::stopFull, MixPoint::progressSynced, 5},
       {Mixdown::recover, MixPoint::blockHalf, 7},
       true},
      {"1 block behind, every block converted",
       {Mixdown::stopFull, MixPoint::progressSynced, 12},
       {Mixdown::recover, MixPoint::progressSynced, 13},
       true},
      {"2 blocks behind",
       {Mixdown::stopFull, MixPoint::progressSynced, 3},
       {Mixdown::recover, MixPoint::progressSynced, 5},
       false},
      {"5 blocks behind",
       {Mixdown::stopFull, MixPoint::progressSynced, 3},
       {Mixdown::recover, MixPoint::progressSynced, 8},
       false},
      {"5 blocks behind, the next block half written",
       {Mixdown::stopFull, MixPoint::progressSynced, 3},
       {Mixdown::recover, MixPoint::blockHalf, 9},
       false},
      {"13 blocks behind, every block converted",
       {Mixdown::stopFull, MixPoint::progressSynced, 0},
       {Mixdown::recover, MixPoint::progressSynced, 13},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Recording(c.name);
    const fs::path record = MixRecordPath(dir / "rec.wav");
    std::string outcome;
    ASSERT_TRUE(KilledChild(Order(c.copied, dir), outcome)) << Describe(c.copied) << ": " << outcome;
    const std::vector<uint8_t> older = ReadBytes(record);
    ASSERT_TRUE(KilledChild(Order(c.killed, dir), outcome)) << Describe(c.killed) << ": " << outcome;
    ASSERT_NO_FATAL_FAILURE(WriteBytes(record, older));
    if (c.whole) {
      ExpectRecoveredWhole(dir);
    } else {
      ExpectKeptAsItIs(dir);
    }
  }
}

// The track's own progress, damaged or never written, with the record or without: the track is
// mixed only where its progress proves the record, and otherwise kept as it is. A track whose
// mark lost its name and whose record is gone too (two damages) still shows by its progress that
// it is under way; one marked by an earlier version, which wrote no progress into the track, goes
// on only when no block is left to convert.
TEST_F(CrashFixture, AnInPlaceMixdownIsResumedOnlyWhereTheTracksOwnProgressProvesIt) {
  const auto nameLost = [](const fs::path& dir) {
    File track(OpenFile(dir / "rec.system.pcm", "r+b"));
    const std::vector<uint8_t> zeros(8, 0);
    ASSERT_TRUE(track && WriteAt(track.get(), 0, zeros.data(), zeros.size()));
  };
  const auto recordLost = [](const fs::path& dir) { fs::remove(MixRecordPath(dir / "rec.wav")); };
  // An earlier version's mark: the floats that the record keeps still follow it.
  const auto noProgress = [this](const fs::path& dir) {
    File track(OpenFile(dir / "rec.system.pcm", "r+b"));
    ASSERT_TRUE(track && WriteAt(track.get(), kHostMarkBytes, system.data() + kHostMarkBytes / 4,
                                 kHostMarkWithProgressBytes - kHostMarkBytes));
  };
  const struct Case {
    const char* name;
    Kill killed;
    std::vector<std::function<void(const fs::path&)>> damages;
    bool whole;
  } cases[] = {
      {"the mark's name and the record lost",
       {Mixdown::stopFull, MixPoint::progressSynced, 6},
       {nameLost, recordLost},
       false},
      {"the mark's name lost", {Mixdown::stopFull, MixPoint::progressSynced, 6}, {nameLost}, true},
      {"an earlier version's mark, blocks left", {Mixdown::stopFull, MixPoint::progressSynced, 6}, {noProgress}, false},
      {"an earlier version's mark, before its first block",
       {Mixdown::stopFull, MixPoint::blockSynced, 0},
       {noProgress},
       false},
      {"an earlier version's mark, every block converted",
       {Mixdown::stopFull, MixPoint::progressSynced, 13},
       {noProgress},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Recording(c.name);
    std::string outcome;
    ASSERT_TRUE(KilledChild(Order(c.killed, dir), outcome)) << Describe(c.killed) << ": " << outcome;
    for (const auto& damage : c.damages) ASSERT_NO_FATAL_FAILURE(damage(dir));
    if (c.whole) {
      ExpectRecoveredWhole(dir);
    } else {
      ExpectKeptAsItIs(dir);
    }
  }
}

// Without room even for the record (nothing kept at the start, no byte free), the tracks are not
// touched: the mixdown fails for want of room and the next start mixes them whole.
TEST_F(CrashFixture, WithoutRoomForTheRecordTheTracksStayWhole) {
  const fs::path dir = Recording("no room for the record");
  fs::remove(MixRoomPath(dir / "rec.wav"));
  test_hooks::SetMixHook(
      [](MixPoint point, uint64_t) { return point == MixPoint::wavBlock || point == MixPoint::recordCreated; });
  CaptureError error;
  bool inPlace = true;
  EXPECT_FALSE(MixDown(dir / "rec.system.pcm", dir / "rec.mic.pcm", dir / "rec.wav", {}, error, inPlace));
  test_hooks::SetMixHook({});
  EXPECT_EQ(error.kind, Failure::noRoom);
  EXPECT_FALSE(inPlace);
  EXPECT_FALSE(fs::exists(MixRecordPath(dir / "rec.wav")));
  EXPECT_FALSE(fs::exists(dir / "rec.wav"));
  std::vector<uint8_t> track = ReadBytes(dir / "rec.system.pcm");
  ASSERT_EQ(track.size(), system.size() * 4 + 1);
  EXPECT_EQ(std::memcmp(track.data(), system.data(), system.size() * 4), 0) << "the track is untouched";
  ASSERT_TRUE(RecoverTracks(dir / "rec.system.pcm", dir / "rec.mic.pcm", dir / "rec.wav", error)) << error;
  EXPECT_TRUE(ReadBytes(dir / "rec.wav") == expected);
}

// A WAV written in full whose placing failed is not a full disk: the tracks are never rewritten,
// they stay whole for the next start.
TEST_F(CrashFixture, AWavThatCouldNotTakeItsNameLeavesTheTracksWhole) {
  const fs::path dir = Recording("rename fails");
  test_hooks::SetMixHook([](MixPoint point, uint64_t) { return point == MixPoint::wavSynced; });
  CaptureError error;
  bool inPlace = true;
  EXPECT_FALSE(MixDown(dir / "rec.system.pcm", dir / "rec.mic.pcm", dir / "rec.wav", {}, error, inPlace));
  test_hooks::SetMixHook({});
  EXPECT_EQ(error.kind, Failure::cannotWrite);
  EXPECT_FALSE(inPlace);
  EXPECT_FALSE(fs::exists(MixRecordPath(dir / "rec.wav")));
  EXPECT_FALSE(fs::exists(PartialWavPath(dir / "rec.wav")));
  EXPECT_EQ(ReadBytes(dir / "rec.system.pcm").size(), system.size() * 4 + 1) << "the track is untouched";
  ASSERT_TRUE(RecoverTracks(dir / "rec.system.pcm", dir / "rec.mic.pcm", dir / "rec.wav", error)) << error;
  EXPECT_TRUE(ReadBytes(dir / "rec.wav") == expected);
}

int main(int argc, char** argv) {
  if (const char* order = std::getenv(kChildVariable); order && *order) return MixdownChild(order);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
