#include "core/async.h"

namespace {

UncaughtErrorHandler& handler() {
  static UncaughtErrorHandler h;
  return h;
}

QCoro::Task<> guarded(QCoro::Task<> task) {
  try {
    co_await std::move(task);
  } catch (...) {
    if (handler()) handler()(std::current_exception());
  }
}

}  // namespace

void spawn(QCoro::Task<> task) { guarded(std::move(task)); }

void setUncaughtErrorHandler(UncaughtErrorHandler h) { handler() = std::move(h); }
