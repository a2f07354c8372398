#pragma once
// Conventions for asynchronous application code.
//
// Every wait is a QCoro::Task awaited with co_await. A screen's coroutine is tied to the widget it
// runs for: it returns BoundTask<T> (core/bound_task.h), and once its widget is gone no continuation
// of it runs, with no "still shown" check written after each co_await:
//
//   BoundTask<> SettingsScreen::_load() {
//     const auto account = co_await attempt(accountTakingItsTextSize(_api()));
//     if (!account) co_return;   // the previous values stay
//     _state.me = *account;      // the screen is still there: a closed one never gets here
//     refresh();
//   }
//
// Work that must go on after its page has gone (an upload the page left running, an undo sent
// after the list closed, the account's text size taken on above) is a named QCoro::Task that does
// not bind to the page, with a line that says why.
//
// Completer<T> turns a callback or a signal into something a coroutine can await: whoever holds
// it calls complete() once; the awaiting coroutine resumes from the event loop, never inside the
// caller of complete().

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <qcoro/qcorotask.h>

template <typename T>
class Completer {
 public:
  // Completes once; later calls are ignored and return false.
  bool complete(T value) const {
    if (state_->value) return false;
    state_->value = std::move(value);
    if (auto waiter = std::exchange(state_->waiter, {})) {
      QMetaObject::invokeMethod(
          QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    return true;
  }
  bool isCompleted() const { return state_->value.has_value(); }

  auto operator co_await() const {
    struct Awaiter {
      std::shared_ptr<State> state;
      bool await_ready() const noexcept { return state->value.has_value(); }
      void await_suspend(std::coroutine_handle<> handle) { state->waiter = handle; }
      T await_resume() { return std::move(*state->value); }
    };
    return Awaiter{state_};
  }

 private:
  struct State {
    std::optional<T> value;
    std::coroutine_handle<> waiter;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Awaits `task` for at most `limit`. When the limit passes first, the exception that
// `timeoutError()` returns is thrown; the task itself runs on and its late result is dropped. Use
// it around calls into facilities that may never answer (a secret store waiting for a prompt).
template <typename T, typename MakeError>
QCoro::Task<T> withTimeLimit(QCoro::Task<T> task, std::chrono::milliseconds limit, MakeError timeoutError) {
  struct Void {};
  using Value = std::conditional_t<std::is_void_v<T>, Void, T>;
  struct Outcome {
    std::optional<Value> value;
    std::exception_ptr error;
  };
  Completer<std::shared_ptr<Outcome>> done;
  // Runs detached: its frame owns the task, so a late answer has somewhere to go.
  [](QCoro::Task<T> inner, Completer<std::shared_ptr<Outcome>> finished) -> QCoro::Task<> {
    auto outcome = std::make_shared<Outcome>();
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(inner);
        outcome->value = Void{};
      } else {
        outcome->value = co_await std::move(inner);
      }
    } catch (...) { outcome->error = std::current_exception(); }
    finished.complete(std::move(outcome));
  }(std::move(task), done);
  // The limit's timer goes as soon as the answer is in: it never wakes the program for nothing.
  QPointer<QTimer> timer = new QTimer(QCoreApplication::instance());
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, timer, [done] { done.complete(nullptr); });
  timer->start(limit);
  const std::shared_ptr<Outcome> outcome = co_await done;
  delete timer.data();
  if (!outcome) throw timeoutError();
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (std::is_void_v<T>)
    co_return;
  else
    co_return std::move(*outcome->value);
}

// Resumes once `object` emits `signal`, or once `object` is destroyed, whichever comes first;
// from the event loop, as Completer does.
template <typename T, typename Signal>
QCoro::Task<> signalled(T* object, Signal signal) {
  Completer<bool> done;
  QObject scope;  // the connections end with this wait
  QObject::connect(object, signal, &scope, [done] { done.complete(true); });
  QObject::connect(object, &QObject::destroyed, &scope, [done] { done.complete(false); });
  co_await done;
}

// Waits `duration` on the event loop.
QCoro::Task<> sleepFor(std::chrono::milliseconds duration);

// The worker threads for file and process work off the UI thread (QtConcurrent::run(&workers(), …)).
// The application object owns them: they finish with it, their last task waited for.
class QThreadPool& workers();

// Starts a task that nobody awaits. An exception it ends with goes to the handler of uncaught
// asynchronous errors (installed at start-up) instead of vanishing; the end of a bound coroutine
// whose widget has gone (OwnerGone) is no error and ends it quietly.
void spawn(QCoro::Task<> task);

using UncaughtErrorHandler = std::function<void(std::exception_ptr)>;
void setUncaughtErrorHandler(UncaughtErrorHandler handler);
