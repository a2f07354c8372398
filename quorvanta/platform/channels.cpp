/*
 * Keeps one process-wide messenger pointer and turns the callback-style method channel into an
 * awaitable call: the reply callback completes a Completer on which the coroutine waits.
 */
#include "platform/channels.h"

#include "core/async.h"

namespace {
engine::BinaryMessenger* g_messenger = nullptr;
}

engine::BinaryMessenger* appMessenger() { return g_messenger; }
void setAppMessenger(engine::BinaryMessenger* messenger) { g_messenger = messenger; }

QCoro::Task<engine::MethodResponse> invokeMethod(std::string channel, std::string method,
                                                 engine::EncodableValue arguments) {
  engine::BinaryMessenger* messenger = appMessenger();
  if (!messenger) {
    engine::MethodResponse none;
    none.kind = engine::MethodResponse::Kind::noHandler;
    co_return none;
  }
  Completer<engine::MethodResponse> answer;
  // Captured by value, so the callback does not refer into the coroutine's frame.
  const auto deliver = [answer](engine::MethodResponse response) { answer.complete(std::move(response)); };
  engine::MethodChannel(messenger, std::move(channel)).InvokeMethod(method, std::move(arguments), deliver);
  co_return co_await answer;
}

bool answeredTrue(const engine::MethodResponse& response) {
  // Get gives null for a value of another type, so a success carrying the integer 1 counts as
  // false.
  const auto* value = response.result.Get<bool>();
  return response.kind == engine::MethodResponse::Kind::success && value && *value;
}
