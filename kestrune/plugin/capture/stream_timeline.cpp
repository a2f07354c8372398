/*
 * Places waiting frames on the clock by adding the duration of the frames already taken to the
 * least origin seen lately; Take must follow each Read, or later bounds count frames wrongly.
 */
#include "capture/stream_timeline.h"

#include <algorithm>

namespace kestrune {

StreamTimeline::StreamTimeline(uint32_t sampleRate, int64_t window)
    : rate_(sampleRate ? sampleRate : 1), window_(window) {}

int64_t StreamTimeline::Duration(uint64_t frames) const {
  // In double, since the integer product could overflow.
  return static_cast<int64_t>(static_cast<double>(frames) * 10'000'000.0 / rate_);
}

int64_t StreamTimeline::Read(int64_t now, uint64_t waiting) {
  const int64_t bound = now - Duration(taken_ + waiting);
  if (!started_) {
    started_ = true;
    windowStart_ = now;
    currentMin_ = previousMin_ = bound;
  } else if (now - windowStart_ >= window_) {
    // The old minimum stays for one more window, so a single late read at the change cannot move
    // the origin.
    previousMin_ = currentMin_;
    currentMin_ = bound;
    windowStart_ = now;
  } else {
    currentMin_ = std::min(currentMin_, bound);
  }
  return std::min(currentMin_, previousMin_) + Duration(taken_);
}

}  // namespace kestrune
