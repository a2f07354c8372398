// The mixdown beside the tracks: the WAV is written under a name of its own and then takes its
// name; the tracks are only read.

#include "capture/mix_to_wav.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "capture/dsp.h"
#include "capture/files.h"
#include "capture/mixdown.h"

namespace kestrune {

static_assert(kWavSampleRate == kTrackRate, "the mix takes the tracks' samples one for one");

namespace {

// The length and the peak of the mix from the writers' peaks of every chunk: only chunks whose two
// loudest samples together could beat the peak found so far are read, loudest first; that is
// usually a handful.
MixExtent HintedScan(TrackPair& tracks, const MixHints& hints, uint64_t maxSamples) {
  MixExtent mix;
  mix.samples = std::min(std::max(tracks.system.samples(), tracks.mic.samples()), maxSamples);
  const uint64_t chunks = (mix.samples + kMixChunk - 1) / kMixChunk;
  std::vector<float> bound(static_cast<size_t>(chunks));
  std::vector<uint32_t> order(static_cast<size_t>(chunks));
  for (uint64_t k = 0; k < chunks; ++k) {
    const float s = k < hints.system->size() ? (*hints.system)[k] : 0.0f;
    const float m = k < hints.mic->size() ? (*hints.mic)[k] : 0.0f;
    bound[k] = s + m;
    order[k] = static_cast<uint32_t>(k);
  }
  std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return bound[x] > bound[y]; });
  for (uint32_t k : order) {
    float peak;
    std::memcpy(&peak, &mix.peakBits, sizeof peak);
    if (!(bound[k] > peak)) break;
    const Chunk chunk = tracks.At(k);
    const size_t len = static_cast<size_t>(std::min<uint64_t>(chunk.length, mix.samples - uint64_t{k} * kMixChunk));
    mix.peakBits = PeakBits(chunk.system, chunk.mic, len, mix.peakBits);
  }
  return mix;
}

// Writes the header and the `n` mixed samples to `out`, many chunks at a time, in writes as large
// as the reads (in samples).
bool WriteSamples(std::FILE* out, TrackPair& tracks, uint64_t n, float gain, WriteSteps& steps) {
  const auto header = WavHeader(static_cast<uint32_t>(n));
  if (!steps(std::fwrite(header.data(), 1, header.size(), out) == header.size())) return false;
  std::vector<int16_t> pcm(kChunksPerBlock * kMixChunk);
  size_t filled = 0;
  uint64_t done = 0, block = 0;
  for (uint64_t k = 0; done < n; ++k) {
    Chunk chunk = tracks.At(k);
    // Should a track read short this time, the rest is silence, so the data matches the header.
    if (chunk.length == 0) chunk = tracks.Silence();
    const size_t len = static_cast<size_t>(std::min<uint64_t>(chunk.length, n - done));
    ToPcm(chunk.system, chunk.mic, len, gain, pcm.data() + filled);
    filled += len;
    done += len;
    if (filled + kMixChunk > pcm.size() || done == n) {
      if (test_hooks::AtMixPoint(test_hooks::MixPoint::wavBlock, block++)) {
        steps.Failed(ENOSPC);
        return false;
      }
      if (!steps(std::fwrite(pcm.data(), sizeof(int16_t), filled, out) == filled)) return false;
      filled = 0;
    }
  }
  return true;
}

// The second pass: the samples, under a name of their own until the WAV is complete and on the
// disk (a reader that takes WAV files by their name never finds one half-written); it then
// replaces whatever the folder held by the WAV's name. A device is written as it is.
bool WriteWav(TrackPair& tracks, uint64_t n, float gain, const std::filesystem::path& output, CaptureError& error) {
  std::error_code ec;
  const bool device = std::filesystem::exists(output, ec) && !std::filesystem::is_regular_file(output, ec);
  const std::filesystem::path written = device ? output : PartialWavPath(output);
  WriteSteps steps;
  File out(OpenFile(written, "wb"));
  if (!steps(out != nullptr)) return steps.Report(error);
  std::setvbuf(out.get(), nullptr, _IOFBF, 1 << 17);
  bool ok = WriteSamples(out.get(), tracks, n, gain, steps) && steps(std::fflush(out.get()) == 0);
  if (ok) test_hooks::AtMixPoint(test_hooks::MixPoint::wavWritten);
  // The tracks are deleted once this answers: the WAV, and its name in the folder, are on the
  // disk before then. A file system that finds room for the samples only as it puts them on the
  // disk says there that it has none.
  if (ok && !device) ok = steps(SyncFile(out.get()));
  ok = steps(std::fclose(out.release()) == 0) && ok;
  bool placed = true;
  if (ok && !device) {
    placed = !test_hooks::AtMixPoint(test_hooks::MixPoint::wavSynced) && RenameOver(written, output);
    ok = placed;
  }
  if (!ok) {
    if (!device) RemovePartialFile(written);
    // A WAV that was written and put on the disk in full, and only could not take its name, did
    // not fail for want of room: the tracks are whole and stay for the next try.
    return placed ? steps.Report(error) : MixFailed(error, Failure::cannotWrite);
  }
  SyncFolder(output.parent_path());
  test_hooks::AtMixPoint(test_hooks::MixPoint::wavPlaced);
  return true;
}

}  // namespace

bool MixToWav(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
              const std::filesystem::path& output, CaptureError& error, const MixHints& hints, uint64_t maxSamples) {
  maxSamples = std::min(maxSamples, kWavMaxSamples);
  TrackPair tracks(systemTrack, micTrack);
  if (!tracks.system.isOpen() && !tracks.mic.isOpen()) return MixFailed(error, Failure::noAudio);
  // The first pass: the length and the peak of the mix.
  const MixExtent mix = Covers(hints.system, tracks.system) && Covers(hints.mic, tracks.mic)
                            ? HintedScan(tracks, hints, maxSamples)
                            : tracks.Scan(maxSamples);
  if (mix.samples == 0) return MixFailed(error, Failure::noAudio);
  return WriteWav(tracks, mix.samples, GainFor(mix.peakBits), output, error);
}

}  // namespace kestrune
