// The work of a capture thread per packet: downmix, resampling to 16 kHz and the track write,
// for a 48 kHz stereo float device in 10 ms packets. The counter "x_realtime" is the seconds of
// audio handled per second of CPU time (target: at least 500).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "capture/dsp.h"
#include "capture/synthetic_backend.h"
#include "capture/track_writer.h"

namespace {

using namespace kestrune;

void BM_CapturePath(benchmark::State& state) {
  const StreamFormat format{48000, 2, SampleFormat::float32, 8};
  const uint32_t frames = 480;
  // One second of a stereo tune, packet after packet.
  std::vector<uint8_t> second(48000 * format.blockAlign);
  for (uint32_t i = 0; i < 48000; ++i) {
    EncodeSample(SampleFormat::float32, 0.4 * std::sin(i * 0.0571), second.data() + i * 8);
    EncodeSample(SampleFormat::float32, 0.3 * std::sin(i * 0.0123), second.data() + i * 8 + 4);
  }
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "kestrune-capture-bench.pcm";
  TrackWriter track;
  if (!track.Open(path, 0)) {
    state.SkipWithError("cannot create the track file");
    return;
  }
  Resampler resampler;
  resampler.Reset(3.0);
  std::vector<float> mono, out;
  int64_t position = 0;
  for (auto _ : state) {
    for (uint32_t p = 0; p < 100; ++p) {
      Downmix(format, second.data() + p * frames * format.blockAlign, frames, false, mono);
      resampler.Process(mono.data(), mono.size(), out);
      track.Write(out.data(), out.size(), position, true);
      position += 100'000;  // 10 ms
    }
  }
  track.Close();
  std::filesystem::remove(path);
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CapturePath)->Unit(benchmark::kMicrosecond);

}  // namespace
