#pragma once
// Named channels carrying encoded messages between the application and native code.
//
// Delivery is always asynchronous: Send returns before the handler runs, and the reply reaches
// the sender later on the platform thread. A message on a channel without a handler gets the
// distinct "no handler" outcome (an empty optional) promptly. Each reply is accepted once.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

using Bytes = std::vector<uint8_t>;

// The reply to one message: the handler calls it exactly once, from any thread. It returns false
// and drops the bytes when the message was answered already.
class BinaryReply {
 public:
  virtual ~BinaryReply() = default;
  virtual bool Send(Bytes reply) = 0;
};

// What the sender receives: the reply's bytes, or nothing when no handler was registered.
using BinaryReplyCallback = std::function<void(std::optional<Bytes>)>;
using BinaryMessageHandler = std::function<void(const Bytes& message, std::shared_ptr<BinaryReply> reply)>;

class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;
  virtual void Send(const std::string& channel, Bytes message, BinaryReplyCallback reply = {}) = 0;
  // Replaces the channel's handler; an empty handler removes it.
  virtual void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

class TaskRunner;

// The messenger of one engine: handlers and replies run on the runner's thread.
std::unique_ptr<BinaryMessenger> CreateMessenger(TaskRunner* platform);

}  // namespace engine
