// Coroutines tied to the object they run for: what runs while the object is there, and how one
// ends, with everything that awaits it, once the object has gone while it waited.

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>

#include <memory>
#include <stdexcept>

#include "core/api_error.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "tests/api/run_task.h"
#include "tests/support/screen_test.h"

namespace {

// Counts the frames' locals that are alive.
struct Guard {
  explicit Guard(int* alive) : alive(alive) { ++*alive; }
  ~Guard() { --*alive; }
  int* alive;
};

// What the coroutines below did.
struct Trace {
  int alive = 0;           // Guards alive
  QStringList reached;     // the steps that ran
  bool caughtStd = false;  // a catch of std::exception saw the end
  bool caughtApi = false;  // a catch of ApiError saw the end
};

// Answers the value, or fails as the service does (below 0) or otherwise (0).
QCoro::Task<int> answerOrFail(Completer<int> answer) {
  const int value = co_await answer;
  if (value < 0) throw ApiError(ErrorKind::notFound, Request::loadTasks, std::nullopt, "not found");
  if (value == 0) throw std::logic_error("other");
  co_return value;
}

class Owner : public QObject {
 public:
  explicit Owner(Trace* trace) : trace(trace) {}

  // Waits for `answer`, catching the service's and the standard errors around it.
  BoundTask<int> inner(Completer<int> answer) {
    Guard guard(&trace->alive);
    int value = 0;
    try {
      value = co_await answerOrFail(answer);
    } catch (const ApiError&) { trace->caughtApi = true; } catch (const std::exception&) {
      trace->caughtStd = true;
    }
    trace->reached << QStringLiteral("inner");
    co_return value * 2;
  }
  // Awaits `inner` of the same object.
  BoundTask<> outer(Completer<int> answer) {
    Guard guard(&trace->alive);
    const int value = co_await inner(answer);
    trace->reached << QStringLiteral("outer %1").arg(value);
  }

  Trace* trace;
};

// A free coroutine, bound to its first QObject argument.
BoundTask<QString> freeStep(int n, QObject* owner, Completer<int> answer, Trace* trace) {
  Guard guard(&trace->alive);
  const int value = co_await answer;
  trace->reached << QStringLiteral("free %1").arg(n + value);
  co_return QStringLiteral("ok");
}

// An unbound coroutine that awaits a bound one, keeping what it ended with.
QCoro::Task<> unbound(BoundTask<> task, std::exception_ptr* ended, Trace* trace) {
  try {
    co_await task;
    trace->reached << QStringLiteral("unbound");
  } catch (const std::exception&) { trace->caughtStd = true; } catch (...) {
    *ended = std::current_exception();
  }
}

TEST(BoundTask, RunsToItsEndWhileItsObjectIsThere) {
  Trace trace;
  Owner owner(&trace);
  Completer<int> answer;
  auto running = apitest::Running<void>(owner.outer(answer));
  EXPECT_EQ(trace.alive, 2) << "both wait";
  answer.complete(21);
  ASSERT_TRUE(running.wait().ok());
  EXPECT_EQ(trace.reached, (QStringList{"inner", "outer 42"}));
  EXPECT_EQ(trace.alive, 0);

  // A free coroutine and a lambda take their owner from their arguments.
  Completer<int> second, third;  // one waiter each
  auto freeRun = apitest::Running<QString>(freeStep(1, &owner, second, &trace));
  auto lambda = [](QObject* self, Completer<int> c, Trace* t) -> BoundTask<> {
    Q_UNUSED(self);
    co_await c;
    t->reached << QStringLiteral("lambda");
  };
  auto lambdaRun = apitest::Running<void>(lambda(&owner, third, &trace));
  second.complete(2);
  third.complete(0);
  ASSERT_TRUE(freeRun.wait().ok());
  EXPECT_EQ(*freeRun.wait().value, "ok");
  ASSERT_TRUE(lambdaRun.wait().ok());
  EXPECT_TRUE(trace.reached.contains("free 3"));
  EXPECT_TRUE(trace.reached.contains("lambda"));
}

// The object goes while its coroutines wait: no step after the await runs, no handler of a
// failure sees it, the locals of every frame are destroyed, and what awaits the coroutine learns
// that it ended so (linux-asan finds a frame that is left or used after it was freed).
TEST(BoundTask, EndsWithEveryCoroutineAwaitingItOnceItsObjectHasGone) {
  Trace trace;
  auto* owner = new Owner(&trace);
  Completer<int> answer;
  std::exception_ptr ended;
  unbound(owner->outer(answer), &ended, &trace);
  EXPECT_EQ(trace.alive, 2);
  delete owner;
  answer.complete(21);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ended != nullptr; }));
  EXPECT_TRUE(isOwnerGone(ended));
  EXPECT_TRUE(trace.reached.isEmpty()) << trace.reached.join(", ").toStdString();
  EXPECT_FALSE(trace.caughtStd);
  EXPECT_FALSE(trace.caughtApi);
  EXPECT_EQ(trace.alive, 0);

  // A failure that arrives after the object went is not handled by it either.
  auto* second = new Owner(&trace);
  Completer<int> failing;
  std::exception_ptr secondEnd;
  unbound(second->outer(failing), &secondEnd, &trace);
  delete second;
  failing.complete(-1);
  ASSERT_TRUE(qvtest::waitUntil([&] { return secondEnd != nullptr; }));
  EXPECT_TRUE(isOwnerGone(secondEnd));
  EXPECT_EQ(trace.alive, 0);
}

// spawn ends such a coroutine quietly: it is not an error to report.
TEST(BoundTask, SpawnEndsItQuietly) {
  Trace trace;
  int reported = 0;
  setUncaughtErrorHandler([&](std::exception_ptr) { ++reported; });
  auto* owner = new Owner(&trace);
  Completer<int> answer;
  spawn(owner->outer(answer));
  // A bound coroutine also ends when the thing it awaits answers with the object gone, and one
  // that nobody holds frees its frame when it ends.
  QPointer<Owner> gone(owner);
  delete owner;
  answer.complete(1);
  ASSERT_TRUE(qvtest::waitUntil([&] { return trace.alive == 0; }));
  EXPECT_TRUE(trace.reached.isEmpty());
  EXPECT_EQ(reported, 0);

  // A real failure still reaches the handler.
  auto failing = []() -> QCoro::Task<> {
    co_await sleepFor(std::chrono::milliseconds(1));
    throw std::runtime_error("boom");
  };
  spawn(failing());
  ASSERT_TRUE(qvtest::waitUntil([&] { return reported == 1; }));
  setUncaughtErrorHandler({});
}

// attempt answers the value or the caught error of the family; everything else goes on as thrown.
TEST(BoundTask, AttemptAnswersTheValueOrTheError) {
  const auto once = [](int value) {
    Completer<int> answer;
    auto running = apitest::Running<Attempt<int, ApiError>>(attempt(answerOrFail(answer)));
    answer.complete(value);
    return running.wait();
  };
  auto ok = once(5);
  ASSERT_TRUE(ok.ok());
  ASSERT_TRUE(*ok.value);
  EXPECT_EQ(**ok.value, 5);
  auto failed = once(-1);
  ASSERT_TRUE(failed.ok());
  ASSERT_FALSE(*failed.value);
  EXPECT_EQ(failed.value->error().kind, ErrorKind::notFound);
  EXPECT_EQ(failed.value->error().request, Request::loadTasks);
  auto other = once(0);
  ASSERT_TRUE(other.finished);
  EXPECT_TRUE(other.error) << "a logic error is not the service's";

  // Inside a bound coroutine the end of its object passes through attempt too.
  Trace trace;
  auto* owner = new Owner(&trace);
  Completer<int> answer;
  auto step = [](Owner* self, Completer<int> c) -> BoundTask<> {
    Guard guard(&self->trace->alive);
    const auto sent = co_await attempt(answerOrFail(c));
    self->trace->reached << (sent ? QStringLiteral("sent") : QStringLiteral("failed"));
  };
  std::exception_ptr ended;
  auto awaiting = [](BoundTask<> task, std::exception_ptr* out) -> QCoro::Task<> {
    try {
      co_await task;
    } catch (...) { *out = std::current_exception(); }
  };
  awaiting(step(owner, answer), &ended);
  delete owner;
  answer.complete(-1);
  ASSERT_TRUE(qvtest::waitUntil([&] { return ended != nullptr; }));
  EXPECT_TRUE(isOwnerGone(ended));
  EXPECT_TRUE(trace.reached.isEmpty());
  EXPECT_EQ(trace.alive, 0);
}

}  // namespace
