#pragma once
// Runs a QCoro task to its end inside a test, keeping its value or its error.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <QCoro/QCoroTask>

#include "tests/support/test_time.h"

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace apitest {

struct Done {};

template <typename T>
struct Outcome {
  std::optional<T> value;
  std::exception_ptr error;
  bool finished = false;
  bool ok() const { return finished && !error; }
};

template <typename T>
using ValueOf = std::conditional_t<std::is_void_v<T>, Done, T>;

template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, Outcome<ValueOf<T>>* out) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      out->value = Done{};
    } else {
      out->value = co_await task;
    }
  } catch (...) { out->error = std::current_exception(); }
  out->finished = true;
}

// A task started now whose outcome can be awaited later (for requests that overlap).
template <typename T>
class Running {
 public:
  explicit Running(QCoro::Task<T> task) : _out(std::make_unique<Outcome<ValueOf<T>>>()) {
    capture(std::move(task), _out.get());
  }
  ~Running() {
    // A task still running keeps writing into its outcome: leave that alive.
    if (!_out->finished) (void)_out.release();
  }
  Running(Running&&) = default;

  const Outcome<ValueOf<T>>& wait(int timeoutMs = 20000) {
    QDeadlineTimer deadline(qvtest::scaled(timeoutMs));
    while (!_out->finished && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      if (!_out->finished) QThread::usleep(200);
    }
    if (!_out->finished) QCoreApplication::processEvents(QEventLoop::AllEvents);
    return *_out;
  }

 private:
  std::unique_ptr<Outcome<ValueOf<T>>> _out;
};

template <typename T>
Outcome<ValueOf<T>> run(QCoro::Task<T> task, int timeoutMs = 20000) {
  Running<T> running(std::move(task));
  return running.wait(timeoutMs);
}

}  // namespace apitest
