#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

#include "engine/binary_messenger.h"
#include "engine/task_runner.h"

namespace engine {
namespace {

// Handlers live on the platform thread; the table is guarded because Send may come from any
// thread.
class PlatformMessenger : public BinaryMessenger, public std::enable_shared_from_this<PlatformMessenger> {
 public:
  explicit PlatformMessenger(TaskRunner* platform) : platform_(platform) {}

  void Send(const std::string& channel, Bytes message, BinaryReplyCallback callback) override {
    platform_->Post([this, channel, message = std::move(message), callback = std::move(callback)] {
      BinaryMessageHandler handler;
      {
        std::lock_guard lock(mutex_);
        auto it = handlers_.find(channel);
        if (it != handlers_.end()) handler = it->second;
      }
      if (!handler) {
        if (callback) callback(std::nullopt);
        return;
      }
      handler(message, std::make_shared<Reply>(platform_, channel, callback));
    });
  }

  void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
    std::lock_guard lock(mutex_);
    if (handler)
      handlers_[channel] = std::move(handler);
    else
      handlers_.erase(channel);
  }

 private:
  class Reply : public BinaryReply {
   public:
    Reply(TaskRunner* platform, std::string channel, BinaryReplyCallback callback)
        : platform_(platform), channel_(std::move(channel)), callback_(std::move(callback)) {}

    bool Send(Bytes reply) override {
      if (sent_.exchange(true)) {
        std::fprintf(stderr, "Reply on channel %s was already sent; the second one is dropped.\n", channel_.c_str());
        return false;
      }
      if (callback_) {
        platform_->Post(
            [callback = std::move(callback_), reply = std::move(reply)]() mutable { callback(std::move(reply)); });
      }
      return true;
    }

   private:
    TaskRunner* platform_;
    std::string channel_;
    BinaryReplyCallback callback_;
    std::atomic<bool> sent_{false};
  };

  TaskRunner* platform_;
  std::mutex mutex_;
  std::map<std::string, BinaryMessageHandler> handlers_;
};

}  // namespace

std::unique_ptr<BinaryMessenger> CreateMessenger(TaskRunner* platform) {
  return std::make_unique<PlatformMessenger>(platform);
}

}  // namespace engine
