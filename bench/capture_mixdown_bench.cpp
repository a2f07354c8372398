// The mixdown of a recording of the given minutes (two raw float tracks of 16 kHz; an hour is
// two 230 MB files) against the least any mixdown has to do with the disk: read both tracks
// (from the page cache) in large blocks and write a new file of the WAV's size, synced to the
// disk as the WAV is. Counters: "ratio_to_io" (target: at most 1.5), "cpu_ratio" (the same for
// the processor time, which a loaded machine changes less), "peak_MB", the growth of the
// process's peak resident memory during the mixdown (target: under 16 MB whatever the length).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include "capture/mix_to_wav.h"
#include "capture/track_writer.h"

namespace {

namespace fs = std::filesystem;

// Writes a track as a capture thread does (so its chunk peaks are gathered on the way): a tone
// whose loudness wanders, in blocks of 10 ms.
kestrune::ChunkPeaks WriteTrack(const fs::path& path, int64_t samples, double frequency) {
  kestrune::TrackWriter writer;
  writer.Open(path, 0);
  std::vector<float> block(160);
  for (int64_t done = 0; done < samples;) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(block.size(), samples - done));
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(done + static_cast<int64_t>(i));
      block[i] = static_cast<float>((0.2 + 0.15 * std::sin(t * 1e-5)) * std::sin(t * frequency));
    }
    writer.Write(block.data(), n, done * 625, true);  // 16 kHz: 625 units of 100 ns per sample
    done += static_cast<int64_t>(n);
  }
  writer.Close();
  return writer.peaks();
}

// kB of a line of /proc/self/status ("VmHWM", "VmRSS").
long StatusKb(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::atol(line.c_str() + key.size() + 1);
  }
  return -1;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Took {
  double seconds;
  double cpuSeconds;

  Took& operator+=(const Took& other) {
    seconds += other.seconds;
    cpuSeconds += other.cpuSeconds;
    return *this;
  }
};

Took Measure(const std::function<void()>& work) {
  const double cpu = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), ProcessCpuSeconds() - cpu};
}

// The baseline: both tracks read through in blocks of 1 MB, and a new file of `outBytes` written
// in blocks as large and synced. False on any failure.
// The counters of the mixdown's times summed over the runs, against the baseline's.
void CountTimes(benchmark::State& state, const Took& mix, const Took& io) {
  const double n = static_cast<double>(state.iterations());
  state.counters["mix_s"] = mix.seconds / n;
  state.counters["io_s"] = io.seconds / n;
  state.counters["ratio_to_io"] = mix.seconds / io.seconds;
  state.counters["mix_cpu_s"] = mix.cpuSeconds / n;
  state.counters["io_cpu_s"] = io.cpuSeconds / n;
  state.counters["cpu_ratio"] = mix.cpuSeconds / io.cpuSeconds;
}

bool ReadTracksWriteAndSync(const fs::path& a, const fs::path& b, const fs::path& out, uint64_t outBytes) {
  constexpr size_t kBlock = 1 << 20;
  std::vector<char> in(kBlock), written(kBlock, 0);
  const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC), fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
  const int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fa >= 0 && fb >= 0 && fo >= 0;
  bool moreA = ok, moreB = ok;
  while (ok && (moreA || moreB)) {
    ssize_t got = 0;
    if (moreA) {
      got = ::read(fa, in.data(), kBlock);
      moreA = got > 0;
      ok = got >= 0;
    }
    if (ok && moreB) {
      got = ::read(fb, in.data(), kBlock);
      moreB = got > 0;
      ok = got >= 0;
    }
    written[0] ^= in[0];  // the data read is used
  }
  for (uint64_t done = 0; ok && done < outBytes;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, outBytes - done));
    const ssize_t put = ::write(fo, written.data(), n);
    ok = put > 0;
    done += ok ? static_cast<uint64_t>(put) : 0;
  }
  ok = ok && ::fsync(fo) == 0;
  for (int fd : {fa, fb, fo}) {
    if (fd >= 0) ::close(fd);
  }
  return ok;
}

void BM_MixdownVersusReadWriteSync(benchmark::State& state) {
  const int64_t samples = state.range(0) * 60 * 16000;
  const fs::path dir = fs::temp_directory_path() / "kestrune-mixdown-bench";
  fs::create_directories(dir);
  const fs::path system = dir / "rec.system.pcm", mic = dir / "rec.mic.pcm", wav = dir / "rec.wav";
  const kestrune::ChunkPeaks systemPeaks = WriteTrack(system, samples, 0.0571);
  const kestrune::ChunkPeaks micPeaks = WriteTrack(mic, samples, 0.0123);
  // Arg 1: with the writers' chunk peaks (as a recording's stop does) or scanning both tracks.
  const kestrune::MixHints hints = state.range(1) ? kestrune::MixHints{&systemPeaks, &micPeaks} : kestrune::MixHints{};
  const fs::path copy = dir / "copy.wav";
  const uint64_t wavBytes = 44 + 2 * static_cast<uint64_t>(samples);
  ::sync();  // no write-back of the new files while timing
  ReadTracksWriteAndSync(system, mic, copy, wavBytes);  // the tracks into the page cache

  Took mix{0, 0}, io{0, 0};
  long peakKb = 0;
  for (auto _ : state) {
    fs::remove(copy);
    ::sync();
    const Took baseline = Measure([&] {
      if (!ReadTracksWriteAndSync(system, mic, copy, wavBytes)) state.SkipWithError("the baseline failed");
    });
    io += baseline;
    fs::remove(wav);  // a new recording's WAV does not exist yet
    ::sync();
    std::ofstream("/proc/self/clear_refs") << "5";  // peak resident memory starts again from now
    const long before = StatusKb("VmRSS");
    kestrune::CaptureError error;
    const Took t = Measure([&] {
      if (!kestrune::MixToWav(system, mic, wav, error, hints)) state.SkipWithError(error.text.c_str());
    });
    peakKb = std::max(peakKb, StatusKb("VmHWM") - before);
    mix += t;
    state.SetIterationTime(t.seconds);
  }
  CountTimes(state, mix, io);
  state.counters["peak_MB"] = peakKb / 1024.0;
  state.counters["rss_before_MB"] = StatusKb("VmRSS") / 1024.0;
  state.counters["track_MB"] = samples * 4.0 / 1e6;
  fs::remove_all(dir);
}
BENCHMARK(BM_MixdownVersusReadWriteSync)
    ->ArgNames({"minutes", "peaks"})
    ->Args({6, 1})
    ->Args({60, 1})
    ->Args({60, 0})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The mixdown into the longer track's own space (a disk without room for the WAV beside the
// tracks), against the same baseline: every block is written over the track and put on the disk
// with the progress that proves it. The tracks are copied afresh, untimed, before each run.
void BM_MixdownInPlaceVersusReadWriteSync(benchmark::State& state) {
  const int64_t samples = state.range(0) * 60 * 16000;
  const fs::path dir = fs::temp_directory_path() / "kestrune-mixdown-in-place-bench";
  fs::create_directories(dir);
  const fs::path system = dir / "rec.system.pcm", mic = dir / "rec.mic.pcm", wav = dir / "rec.wav";
  const fs::path systemCopy = dir / "copy.system.pcm", micCopy = dir / "copy.mic.pcm", copy = dir / "copy.wav";
  WriteTrack(systemCopy, samples, 0.0571);
  WriteTrack(micCopy, samples / 2, 0.0123);
  const uint64_t wavBytes = 44 + 2 * static_cast<uint64_t>(samples);

  Took mix{0, 0}, io{0, 0};
  for (auto _ : state) {
    fs::remove(wav);
    fs::copy_file(systemCopy, system, fs::copy_options::overwrite_existing);
    fs::copy_file(micCopy, mic, fs::copy_options::overwrite_existing);
    kestrune::ReserveMixRoom(wav);
    fs::remove(copy);
    ::sync();
    const Took baseline = Measure([&] {
      if (!ReadTracksWriteAndSync(system, mic, copy, wavBytes)) state.SkipWithError("the baseline failed");
    });
    io += baseline;
    ::sync();
    kestrune::CaptureError error;
    const Took t = Measure([&] {
      if (!kestrune::MixToWavInPlace(system, mic, wav, error)) state.SkipWithError(error.text.c_str());
    });
    mix += t;
    state.SetIterationTime(t.seconds);
  }
  CountTimes(state, mix, io);
  fs::remove_all(dir);
}
BENCHMARK(BM_MixdownInPlaceVersusReadWriteSync)
    ->ArgNames({"minutes"})
    ->Arg(6)
    ->Arg(60)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
