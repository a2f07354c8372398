// The compiler keeps every temporary of a co_await expression alive across the suspension and
// destroys it exactly once. GCC 12 (also mingw-w64's) destroys some of them twice, which corrupts
// memory in the app's coroutine code; the presets build the app with a compiler that does not.
#include <gtest/gtest.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <string>

namespace {

// Counts live objects; a second destruction of one object drives the count below zero.
struct Tracked {
  static inline int live = 0;
  static inline int worst = 0;
  std::string payload = "payload that lives on the heap, beyond the small-string buffer";
  Tracked() { ++live; }
  Tracked(const Tracked& other) : payload(other.payload) { ++live; }
  ~Tracked() {
    --live;
    if (live < worst) worst = live;
  }
};

struct Converted {
  Tracked held;
  Converted(const char*) {}  // NOLINT: converted implicitly from a literal on purpose
};

// Resumes the suspended coroutines one by one, later, as an event loop would.
std::deque<std::coroutine_handle<>> pending;

void runPending() {
  while (!pending.empty()) {
    auto next = pending.front();
    pending.pop_front();
    next.resume();
  }
}

struct Later {
  int value;
  bool await_ready() const { return false; }
  void await_suspend(std::coroutine_handle<> h) { pending.push_back(h); }
  int await_resume() const { return value; }
};

// A coroutine that runs eagerly and is not awaited by anyone.
struct Detached {
  struct promise_type {
    Detached get_return_object() { return {}; }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
};

Later takeFunction(std::function<int()> f) { return Later{f()}; }
Later takeObject(Tracked t) { return Later{int(t.payload.size() > 0)}; }
Later takeConverted(const Converted& c) { return Later{int(c.held.payload.size() > 0)}; }

Detached useTemporaries(int& sum) {
  sum += co_await takeFunction([t = Tracked{}] { return int(t.payload.size() > 0); });
  sum += co_await takeObject(Tracked{});
  sum += co_await takeConverted("converted");
}

TEST(CoroutineTemporaries, AreDestroyedOnceAfterTheSuspension) {
  Tracked::live = 0;
  Tracked::worst = 0;
  int sum = 0;
  useTemporaries(sum);
  runPending();
  EXPECT_EQ(sum, 3);
  EXPECT_EQ(Tracked::live, 0) << "every temporary is destroyed";
  EXPECT_EQ(Tracked::worst, 0) << "no temporary is destroyed twice";
}

}  // namespace
