#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

#include "engine/binary_messenger.h"
#include "engine/task_runner.h"

namespace engine {
namespace {

// Handlers live on the platform thread; the table is guarded because Send may come from any
// thread. The table is shared with the messages still queued for delivery, so a message that is
// delivered after the messenger went away finds no table and is dropped instead of touching it.
class PlatformMessenger : public BinaryMessenger {
 public:
  explicit PlatformMessenger(TaskRunner* platform) : platform_(platform), table_(std::make_shared<Table>()) {}

  void Send(const std::string& channel, Bytes message, BinaryReplyCallback callback) override {
    platform_->Post([platform = platform_, table = std::weak_ptr<Table>(table_), channel, message = std::move(message),
                     callback = std::move(callback)] {
      const std::shared_ptr<Table> handlers = table.lock();
      if (!handlers) return;  // the messenger is gone: nobody is left to answer
      BinaryMessageHandler handler = handlers->find(channel);
      if (!handler) {
        if (callback) callback(std::nullopt);
        return;
      }
      handler(message, std::make_shared<Reply>(platform, channel, callback));
    });
  }

  void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
    table_->set(channel, std::move(handler));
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

  class Table {
   public:
    BinaryMessageHandler find(const std::string& channel) {
      std::lock_guard lock(mutex_);
      auto it = handlers_.find(channel);
      return it == handlers_.end() ? BinaryMessageHandler() : it->second;
    }
    void set(const std::string& channel, BinaryMessageHandler handler) {
      std::lock_guard lock(mutex_);
      if (handler)
        handlers_[channel] = std::move(handler);
      else
        handlers_.erase(channel);
    }

   private:
    std::mutex mutex_;
    std::map<std::string, BinaryMessageHandler> handlers_;
  };

  TaskRunner* platform_;
  std::shared_ptr<Table> table_;
};

}  // namespace

std::unique_ptr<BinaryMessenger> CreateMessenger(TaskRunner* platform) {
  return std::make_unique<PlatformMessenger>(platform);
}

}  // namespace engine
