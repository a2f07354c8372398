// The mixdown of a recording of the given minutes (two raw float tracks of 16 kHz; an hour is
// two 230 MB files) against reading the same two files once with cat, both from the page cache.
// Counters: "ratio_to_cat" (target: at most 2.5), "peak_MB", the growth of the process's peak
// resident memory during the mixdown (target: under 16 MB whatever the length).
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

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_MixdownVersusCat(benchmark::State& state) {
  const int64_t samples = state.range(0) * 60 * 16000;
  const fs::path dir = fs::temp_directory_path() / "kestrune-mixdown-bench";
  fs::create_directories(dir);
  const fs::path system = dir / "rec.system.pcm", mic = dir / "rec.mic.pcm", wav = dir / "rec.wav";
  const kestrune::ChunkPeaks systemPeaks = WriteTrack(system, samples, 0.0571);
  const kestrune::ChunkPeaks micPeaks = WriteTrack(mic, samples, 0.0123);
  // Arg 1: with the writers' chunk peaks (as a recording's stop does) or scanning both tracks.
  const kestrune::MixHints hints = state.range(1) ? kestrune::MixHints{&systemPeaks, &micPeaks} : kestrune::MixHints{};
  ::sync();  // no write-back of the new files while timing
  const std::string cat = "cat '" + system.string() + "' '" + mic.string() + "' > /dev/null";
  if (std::system(cat.c_str()) != 0) state.SkipWithError("cat failed");  // into the page cache

  double mixSeconds = 0, catSeconds = 0;
  long peakKb = 0;
  for (auto _ : state) {
    catSeconds += Seconds([&] { benchmark::DoNotOptimize(std::system(cat.c_str())); });
    fs::remove(wav);  // a new recording's WAV does not exist yet
    ::sync();
    std::ofstream("/proc/self/clear_refs") << "5";  // peak resident memory starts again from now
    const long before = StatusKb("VmRSS");
    std::string error;
    const double t = Seconds([&] {
      if (!kestrune::MixToWav(system, mic, wav, error, hints)) state.SkipWithError(error.c_str());
    });
    peakKb = std::max(peakKb, StatusKb("VmHWM") - before);
    mixSeconds += t;
    state.SetIterationTime(t);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["mix_s"] = mixSeconds / n;
  state.counters["cat_s"] = catSeconds / n;
  state.counters["ratio_to_cat"] = mixSeconds / catSeconds;
  state.counters["peak_MB"] = peakKb / 1024.0;
  state.counters["rss_before_MB"] = StatusKb("VmRSS") / 1024.0;
  state.counters["track_MB"] = samples * 4.0 / 1e6;
  fs::remove_all(dir);
}
BENCHMARK(BM_MixdownVersusCat)
    ->ArgNames({"minutes", "peaks"})
    ->Args({6, 1})
    ->Args({60, 1})
    ->Args({60, 0})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
