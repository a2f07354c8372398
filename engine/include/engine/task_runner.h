#pragma once
// The platform thread's task queue, as the messenger and plugins see it. Posting is safe from
// any thread; tasks run in order on the platform thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace engine {

class TaskRunner {
 public:
  virtual ~TaskRunner() = default;
  virtual void Post(std::function<void()> task) = 0;
};

// A plain queue that its owner drains: used by the portable builds and by tests.
class QueueTaskRunner : public TaskRunner {
 public:
  void Post(std::function<void()> task) override;
  // Runs every task queued so far and the ones they queue; returns how many ran.
  size_t RunPending();
  // Waits up to `timeoutMs` for a task, then drains the queue; false when none came.
  bool WaitAndRun(int timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

// A runner that posts to the toolkit's event loop (the engine's own platform runner, for code
// and tests that build a messenger of their own). Available where the engine runs on the toolkit.
std::unique_ptr<TaskRunner> CreateEventLoopTaskRunner();

}  // namespace engine
