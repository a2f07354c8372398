#pragma once
// A clock for the capture tests whose readers can be held: while held, every thread but the one
// that made the clock waits in its next look at it, as a thread that a busy machine does not get
// to run; the next look of the thread that made the clock (the stop taking its moment) lets them
// go. The wait is bounded so that a stop that never looks does not hang the test.
//
// Its time is its own, standing still unless moved, or that of another clock (the system's),
// moved by the same amounts.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "capture/audio_backend.h"

namespace kestrune {

class HoldingClock : public Clock {
 public:
  HoldingClock() = default;
  explicit HoldingClock(Clock& base) : base_(&base) {}

  int64_t Now() override {
    int64_t moved = 0;
    {
      std::unique_lock lock(mutex_);
      if (std::this_thread::get_id() == owner_) {
        held_ = false;
        released_.notify_all();
      } else {
        released_.wait_for(lock, std::chrono::seconds(5), [this] { return !held_; });
      }
      moved = moved_;
    }
    return (base_ ? base_->Now() : kStart) + moved;
  }

  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  // Moves the time on by `by` (back for a negative amount).
  void Advance(int64_t by) {
    std::lock_guard lock(mutex_);
    moved_ += by;
  }
  void HoldAndAdvance(int64_t by) {
    std::lock_guard lock(mutex_);
    held_ = true;
    moved_ += by;
  }

 private:
  static constexpr int64_t kStart = 1'000'000'000;  // of a clock of its own

  Clock* const base_ = nullptr;
  const std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = false;
  int64_t moved_ = 0;
};

}  // namespace kestrune
