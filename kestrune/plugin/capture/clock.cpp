/*
 * Gives the time as a count of 100 ns units, from the performance counter on Windows and from the
 * steady clock elsewhere, through one instance that all callers share.
 */
#include "capture/audio_backend.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <chrono>
#endif

namespace kestrune {
namespace {

class HighResolutionClock : public Clock {
 public:
  int64_t Now() override {
#if defined(_WIN32)
    // The performance counter is the time base of WASAPI's packet positions.
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<int64_t>(static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart) *
                                10'000'000.0);
#else
    using namespace std::chrono;
    // The cast cuts towards zero to whole units: 250 ns gives 2.
    return duration_cast<duration<int64_t, std::ratio<1, 10'000'000> > >(steady_clock::now().time_since_epoch())
        .count();
#endif
  }
};

}  // namespace

Clock& SystemClock() {
  static HighResolutionClock clock;
  return clock;
}

}  // namespace kestrune
