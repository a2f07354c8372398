#pragma once
// The per-packet signal path of a capture thread: the downmix of a packet to mono and the
// resampler to 16,000 Hz.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/audio_backend.h"

namespace kestrune {

inline constexpr double kTrackRate = 16000.0;

// Writes one mono sample per frame into `mono` (resized to `frames`): the mean of the frame's
// channels. Silent packets, holes and formats that cannot be read give zeros; so does every
// sample that is not a finite number.
void Downmix(const StreamFormat& format, const uint8_t* data, uint32_t frames, bool silent, std::vector<float>& mono);

// Converts a stream of mono samples at the device rate to 16,000 Hz, carrying its state from
// block to block: any split of the same input gives the same output.
class Resampler {
 public:
  // ratio = device rate / 16,000.
  void Reset(double ratio);
  // Replaces `out` with the samples that `in` completes.
  void Process(const float* in, size_t count, std::vector<float>& out);

 private:
  double ratio_ = 0.0;
  double phase_ = 0.0;
  double boxSum_ = 0.0;
  int64_t boxCount_ = 0;
  float previous_ = 0.0f;
};

}  // namespace kestrune
