/*
 * Runs detached coroutines under a last error handler and supplies the shared thread pool and an
 * event-loop sleep.
 */
#include "core/async.h"

#include <QThreadPool>

#include "core/bound_task.h"

namespace {

UncaughtErrorHandler& handler() {
  static UncaughtErrorHandler h;
  return h;
}

QCoro::Task<> guarded(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (const OwnerGone&) {
    // A coroutine whose screen has gone ended with it: nothing failed.
  } catch (...) {
    // With no handler installed, the error is dropped here.
    if (handler()) handler()(std::current_exception());
  }
}

}  // namespace

QThreadPool& workers() {
  static QPointer<QThreadPool> pool;
  // The QPointer clears when the application object deletes the pool, so a later call makes a new
  // one.
  if (!pool) pool = new QThreadPool(QCoreApplication::instance());
  return *pool;
}

QCoro::Task<> sleepFor(std::chrono::milliseconds duration) {
  Completer<bool> done;
  QTimer::singleShot(duration, QCoreApplication::instance(), [done] { done.complete(true); });
  co_await done;
}

void spawn(QCoro::Task<> task) { guarded(std::move(task)); }

void setUncaughtErrorHandler(UncaughtErrorHandler h) { handler() = std::move(h); }
