#pragma once
// Clock times for the samples of a stream that tells only how much is waiting when it is read
// (PulseAudio's record streams): sample n of the stream was captured at origin + n / rate.
//
// Each read bounds the origin from above: the newest sample waiting was captured no later than
// now, so origin <= now - (read + waiting) / rate. A read thread that was held up sees the same
// samples later, which only loosens the bound; the least of the bounds is the closest one. Were
// the samples placed by the time they were read instead, a stall would put a burst of them late
// on the time line (and drop the ones that follow as running ahead). The least bound is taken
// over the last one to two windows, so that the origin follows a device clock that runs slow
// and samples the server dropped show up as the gap they are.

#include <cstdint>

namespace kestrune {

class StreamTimeline {
 public:
  // `window`: how long a bound counts (units of 100 ns).
  explicit StreamTimeline(uint32_t sampleRate, int64_t window = 20'000'000);

  // A read at clock time `now` that finds `waiting` frames not yet taken; returns the clock time
  // of the first of them. Then Take() the frames that were taken off.
  int64_t Read(int64_t now, uint64_t waiting);
  void Take(uint64_t frames) { taken_ += frames; }

 private:
  int64_t Duration(uint64_t frames) const;

  uint32_t rate_;
  int64_t window_;
  uint64_t taken_ = 0;
  bool started_ = false;
  int64_t windowStart_ = 0;
  int64_t currentMin_ = 0;   // least bound of the running window
  int64_t previousMin_ = 0;  // least bound of the window before it
};

}  // namespace kestrune
