#pragma once
// What the two mixdowns (beside the tracks, mix_to_wav.cpp, and in the longer track's own space,
// mix_in_place.cpp) share: the tracks read chunk by chunk, the mix's arithmetic, and the way they
// fail.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "capture/failure.h"
#include "capture/files.h"
#include "capture/mix_to_wav.h"

namespace kestrune {

// The tracks are read, and the WAV beside them written, this many chunks at a time (1 MB of a
// track).
inline constexpr size_t kChunksPerBlock = 16;

// A raw track read chunk by chunk, through blocks of kChunksPerBlock chunks that are read whole
// into one buffer of the reader's own (few, large reads; no mapping to set up and tear down per
// block). A track that cannot be opened reads as empty.
class TrackReader {
 public:
  explicit TrackReader(const std::filesystem::path& path);
  ~TrackReader();
  TrackReader(const TrackReader&) = delete;
  TrackReader& operator=(const TrackReader&) = delete;

  bool isOpen() const;
  // Whole samples in the track.
  uint64_t samples() const { return size_ / sizeof(float); }
  // Chunk `index` (samples index * kMixChunk on); 0 past the end of the track or on an error.
  size_t At(uint64_t index, const float*& data);

 private:
  static constexpr size_t kBlockSamples = kChunksPerBlock * kMixChunk;
  static constexpr uint64_t kNoBlock = ~uint64_t{0};

  // Reads block `block` into the buffer: the whole samples of the track in it, or as many as a
  // failing read gave. False when it gave none.
  bool Load(uint64_t block);

  uint64_t size_ = 0;
  std::vector<float> buffer_;
  uint64_t block_ = kNoBlock;
  size_t loaded_ = 0;
#if defined(_WIN32)
  std::FILE* file_ = nullptr;
#else
  int fd_ = -1;
#endif
};

// A chunk of both tracks, as two pointers to `length` samples each.
struct Chunk {
  const float* system;
  const float* mic;
  size_t length;
};

// The length of a mix and its peak, as the bit pattern of a non-negative float (whose order is
// that of the numbers).
struct MixExtent {
  uint64_t samples = 0;
  uint32_t peakBits = 0;
};

// The two tracks of a mixdown, read side by side.
class TrackPair {
 public:
  TrackPair(const std::filesystem::path& system, const std::filesystem::path& mic) : system(system), mic(mic) {}

  // Chunk `index` of both tracks: in place where a track has all of its samples, else copied
  // into a spare buffer and padded with zeros. Length 0 past the end of both.
  Chunk At(uint64_t index);
  // A chunk of kMixChunk zeros.
  Chunk Silence();
  // Reads both tracks through: the length of the mix (at most `maxSamples`) and its peak.
  MixExtent Scan(uint64_t maxSamples);

  TrackReader system;
  TrackReader mic;

 private:
  std::vector<float> spareSystem_ = std::vector<float>(kMixChunk);
  std::vector<float> spareMic_ = std::vector<float>(kMixChunk);
};

// Whether the writer's chunk peaks cover every chunk of the track.
bool Covers(const ChunkPeaks* peaks, const TrackReader& track);

// The peak of |a + b| over `n` samples, or `peak` where that is higher, as the bits of a
// non-negative float; samples that are not finite count as 0.
uint32_t PeakBits(const float* a, const float* b, size_t n, uint32_t peak);

// The one gain of the recording: its peak lands at 0.9 of full scale, raised at most four times.
float GainFor(uint32_t peakBits);

// The mixed samples of a chunk: scaled, clamped to full scale (32767 both ways) and truncated.
void ToPcm(const float* a, const float* b, size_t n, float gain, int16_t* out);

// Sets the mixdown's failure of kind `kind` (noAudio, noRoom, cannotWrite or unfinishedMix) with
// its text; false, for the mixdown to answer.
bool MixFailed(CaptureError& error, Failure kind);

// The steps of a write, passed through in turn: the first that fails keeps its errno (EIO where
// it left none), which then tells a full disk from any other failure.
class WriteSteps {
 public:
  bool operator()(bool done) {
    if (!done) Failed(errno ? errno : EIO);
    return done;
  }
  // A step that failed with `errorNumber` without saying so through errno.
  void Failed(int errorNumber) {
    if (errorNumber_ == 0) errorNumber_ = errorNumber;
  }
  // The failure: noRoom where the disk was full, else cannotWrite. False.
  bool Report(CaptureError& error) const {
    return MixFailed(error, IsNoRoom(errorNumber_) ? Failure::noRoom : Failure::cannotWrite);
  }

 private:
  int errorNumber_ = 0;
};

}  // namespace kestrune
