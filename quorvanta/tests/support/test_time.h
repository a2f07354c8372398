#pragma once
// Deadlines of the tests. A deadline only bounds a wait that normally ends by an event (a
// condition that comes true, a task that finishes); it scales with one factor,
// QV_TEST_TIME_SCALE, which the test run sets larger where programs run slower (under wine,
// under the sanitizers, on a loaded machine). Header-only, so that every test program can use it.

#include <cstdlib>

namespace qvtest {

// The factor from QV_TEST_TIME_SCALE (a positive number; 1 when unset or unreadable).
inline double timeScale() {
  static const double scale = [] {
    const char* text = std::getenv("QV_TEST_TIME_SCALE");
    const double value = text ? std::atof(text) : 0.0;
    return value > 0.0 ? value : 1.0;
  }();
  return scale;
}

// A deadline of `ms` milliseconds, scaled.
inline int scaled(int ms) { return static_cast<int>(ms * timeScale()); }

}  // namespace qvtest
