/*
 * Queues tasks from any thread and runs them, in order, on the thread that calls RunPending or
 * WaitAndRun.
 */
#include "engine/task_runner.h"

#include <chrono>

namespace engine {

void QueueTaskRunner::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

size_t QueueTaskRunner::RunPending() {
  size_t ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      if (tasks_.empty()) return ran;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs without the lock, so a task may post another; this same loop then runs that one too.
    task();
    ++ran;
  }
}

bool QueueTaskRunner::WaitAndRun(int timeoutMs) {
  {
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !tasks_.empty(); })) return false;
  }
  RunPending();
  return true;
}

}  // namespace engine
