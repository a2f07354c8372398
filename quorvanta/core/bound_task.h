#pragma once
// A coroutine tied to the object it runs for: once that object is gone, no continuation of the
// coroutine runs.
//
//   BoundTask<> TasksScreen::_load() {
//     const auto answer = co_await attempt(_api().tasks().getTasks());
//     if (!answer) { _state.loadError = …; refresh(); co_return; }
//     _state.tasks = …;   // this screen is still there: a closed one never gets here
//     refresh();
//   }
//
// A coroutine returning BoundTask<T> is bound to the first QObject among the object it runs on and
// its arguments: a member coroutine of a widget to that widget; a free coroutine or a lambda to
// its first QObject argument (a pointer or a reference; a null one counts as gone). Every
// co_await in it checks, as the awaited thing answers, whether the object is still there; if it
// is not, the coroutine ends there as if by an exception that nothing in it catches: the code
// after the co_await never runs, the destructors of its locals run, and the coroutines awaiting
// it end the same way, up to `spawn`, which ends quietly. The end is an `OwnerGone`, which is no
// std::exception, so `catch (const std::exception&)` and `catch (const ApiError&)` let it pass;
// a `catch (...)` in between must rethrow it (`if (isOwnerGone(std::current_exception())) throw;`).
//
// Bind to what the work is for. Work that must go on after its page has gone (an upload the page
// left running, an undo sent after the list closed) is a QCoro::Task that does not bind to the
// page. Awaiting a bound task from elsewhere ends the awaiting coroutine too when the bound one
// ends so; an entry that answers when its sheet closes completes from the sheet's own
// Completer, not by awaiting one of the sheet's bound coroutines.
//
// `attempt` turns a failure of one family into a value: `co_await attempt(task)` answers an
// Attempt that is true with the task's value, or false with the error it caught (ApiError unless
// another type is named: `attempt<CaptureException>(…)`). It replaces the flag set in a catch:
//
//   if (!co_await attempt(api.tasks().setTaskDone(id, idx, done))) { …put back… }
//
// A BoundTask converts to a QCoro::Task of the same value (to be handed to `spawn`, to a
// `std::function<QCoro::Task<>()>`, or to a test), and any coroutine may co_await it. As with
// QCoro::Task, it starts at once, and one that nobody keeps runs on by itself.

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include <qcoro/qcorotask.h>

#include "core/api_error.h"

// How a bound coroutine ends when its object has gone. Not a std::exception on purpose: only
// `spawn` and the coroutine machinery see it.
struct OwnerGone {};

// Whether `error` is the end of a bound coroutine whose object has gone.
bool isOwnerGone(const std::exception_ptr& error);

template <typename T = void>
class BoundTask;

namespace bound_detail {

template <typename Arg>
QObject* asOwner(Arg& arg) {
  using A = std::remove_cvref_t<Arg>;
  if constexpr (std::is_pointer_v<A>) {
    return const_cast<QObject*>(static_cast<const QObject*>(arg));
  } else {
    return const_cast<QObject*>(static_cast<const QObject*>(&arg));
  }
}

// A QObject, or a pointer to one.
template <typename Arg>
constexpr bool isOwner = std::is_base_of_v<QObject, std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<Arg>>>>;

template <typename First, typename... Rest>
QObject* firstOwner(First& first, Rest&... rest) {
  if constexpr (isOwner<First>) {
    return asOwner(first);
  } else {
    static_assert(sizeof...(Rest) > 0,
                  "a BoundTask coroutine needs a QObject to be bound to: a member of a QObject, or a QObject argument");
    return firstOwner(rest...);
  }
}

// The awaiter an awaitable gives: its operator co_await's, or the awaitable itself.
template <typename A>
decltype(auto) awaiterOf(A& awaitable) {
  if constexpr (requires { awaitable.operator co_await(); })
    return awaitable.operator co_await();
  else if constexpr (requires { operator co_await(awaitable); })
    return operator co_await(awaitable);
  else
    return (awaitable);
}

// Wraps what a bound coroutine awaits: answers only while the owner is there.
template <typename Inner>
class Guarded {
 public:
  template <typename Make>
  Guarded(const QPointer<QObject>& owner, Make&& make)
      : _owner(owner), _inner(make()), _awaiter(awaiterOf(static_cast<std::remove_reference_t<Inner>&>(_inner))) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  bool await_ready() { return _awaiter.await_ready(); }
  template <typename Handle>
  decltype(auto) await_suspend(Handle handle) {
    return _awaiter.await_suspend(handle);
  }
  decltype(auto) await_resume() {
    if (!_owner) throw OwnerGone{};
    return _awaiter.await_resume();
  }

 private:
  using Awaiter = decltype(awaiterOf(std::declval<std::remove_reference_t<Inner>&>()));
  const QPointer<QObject>& _owner;
  Inner _inner;
  Awaiter _awaiter;
};

// What both promises share: the owner, taken from the coroutine's arguments, and the guard around
// every co_await.
class BoundPromiseBase : public QCoro::detail::TaskPromiseBase {
 public:
  template <typename... Args>
  explicit BoundPromiseBase(Args&... args) : _owner(firstOwner(args...)) {}

  template <typename A>
  auto await_transform(A&& awaitable) {
    using Inner = decltype(TaskPromiseBase::await_transform(std::forward<A>(awaitable)));
    return Guarded<Inner>(_owner,
                          [&]() -> Inner { return TaskPromiseBase::await_transform(std::forward<A>(awaitable)); });
  }

 private:
  QPointer<QObject> _owner;
};

template <typename T>
class BoundPromise final : public BoundPromiseBase {
 public:
  using BoundPromiseBase::BoundPromiseBase;

  BoundTask<T> get_return_object() noexcept;
  void unhandled_exception() { _outcome = std::current_exception(); }

  void return_value(T value) { _outcome.template emplace<1>(std::move(value)); }

  // Moves the value out (once), or rethrows what the coroutine ended with.
  T result() {
    if (auto* error = std::get_if<std::exception_ptr>(&_outcome)) std::rethrow_exception(*error);
    return std::move(std::get<1>(_outcome));
  }

 private:
  std::variant<std::monostate, T, std::exception_ptr> _outcome;
};

template <>
class BoundPromise<void> final : public BoundPromiseBase {
 public:
  using BoundPromiseBase::BoundPromiseBase;

  BoundTask<void> get_return_object() noexcept;
  void unhandled_exception() { _error = std::current_exception(); }
  void return_void() noexcept {}
  void result() {
    if (_error) std::rethrow_exception(_error);
  }

 private:
  std::exception_ptr _error;
};

template <typename T>
QCoro::Task<T> asTask(BoundTask<T> task);

}  // namespace bound_detail

template <typename T>
class BoundTask {
 public:
  using promise_type = bound_detail::BoundPromise<T>;
  using value_type = T;

  explicit BoundTask(std::coroutine_handle<promise_type> handle) noexcept : _handle(handle) {}
  BoundTask(BoundTask&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
  BoundTask& operator=(BoundTask&& other) noexcept {
    if (this != &other) {
      release();
      _handle = std::exchange(other._handle, {});
    }
    return *this;
  }
  BoundTask(const BoundTask&) = delete;
  BoundTask& operator=(const BoundTask&) = delete;
  ~BoundTask() { release(); }

  bool isReady() const { return !_handle || _handle.done(); }

  auto operator co_await() const noexcept {
    class Awaiter : public QCoro::detail::TaskAwaiterBase<promise_type> {
     public:
      explicit Awaiter(std::coroutine_handle<promise_type> handle)
          : QCoro::detail::TaskAwaiterBase<promise_type>(handle) {}
      decltype(auto) await_resume() { return this->mAwaitedCoroutine.promise().result(); }
    };
    return Awaiter(_handle);
  }

  // The same work as a QCoro::Task, for what takes one.
  operator QCoro::Task<T>() && { return bound_detail::asTask(std::move(*this)); }

 private:
  // The frame goes with the last of this handle and the coroutine's end (as QCoro::Task does).
  void release() {
    if (_handle && _handle.promise().setDestroyHandle()) _handle.destroy();
    _handle = {};
  }
  std::coroutine_handle<promise_type> _handle;
};

namespace bound_detail {

template <typename T>
BoundTask<T> BoundPromise<T>::get_return_object() noexcept {
  return BoundTask<T>(std::coroutine_handle<BoundPromise>::from_promise(*this));
}

inline BoundTask<void> BoundPromise<void>::get_return_object() noexcept {
  return BoundTask<void>(std::coroutine_handle<BoundPromise>::from_promise(*this));
}

template <typename T>
QCoro::Task<T> asTask(BoundTask<T> task) {
  if constexpr (std::is_void_v<T>)
    co_await task;
  else
    co_return co_await task;
}

}  // namespace bound_detail

// What `attempt` answers: the value, or the error of the named family that ended the work.
template <typename T, typename Error>
class Attempt {
 public:
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  static Attempt success(Value value = {}) {
    Attempt a;
    a._value.emplace(std::move(value));
    return a;
  }
  static Attempt failure(std::exception_ptr exception, const Error* error) {
    Attempt a;
    a._exception = std::move(exception);
    a._error = error;
    return a;
  }

  explicit operator bool() const { return _value.has_value(); }
  // The value; only for an attempt that succeeded.
  Value& operator*() { return *_value; }
  const Value& operator*() const { return *_value; }
  Value* operator->() { return &*_value; }
  const Value* operator->() const { return &*_value; }
  // The error that was caught; only for a failed attempt. It lives as long as this Attempt.
  const Error& error() const { return *_error; }
  // The same error as thrown, to be rethrown or handed on.
  const std::exception_ptr& exception() const { return _exception; }

 private:
  std::optional<Value> _value;
  std::exception_ptr _exception;  // keeps the caught error alive
  const Error* _error = nullptr;
};

// Awaits `awaitable` (a QCoro::Task or a BoundTask) and answers its value, or the error of type
// `Error` it failed with; any other error, and the end of a bound coroutine, go on as thrown.
template <typename Error = ApiError, typename Awaitable>
QCoro::Task<Attempt<typename Awaitable::value_type, Error>> attempt(Awaitable awaitable) {
  using T = typename Awaitable::value_type;
  using Result = Attempt<T, Error>;
  std::exception_ptr caught;
  const Error* error = nullptr;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await awaitable;
      co_return Result::success();
    } else {
      co_return Result::success(co_await awaitable);
    }
  } catch (const Error& e) {
    caught = std::current_exception();
    error = &e;
  }
  co_return Result::failure(std::move(caught), error);
}
