/*
 * Carries method calls over a binary messenger, with StandardMethodCodec turning calls and answers
 * into bytes and back. An incoming message is decoded and handed to the handler with a
 * MethodResult, which accepts one answer; an outgoing call turns the reply bytes into a
 * MethodResponse for its callback. The channel keeps a plain pointer to the messenger, so the
 * messenger has to outlive its use.
 */
#include "engine/method_channel.h"

namespace engine {

MethodResult::MethodResult(std::shared_ptr<BinaryReply> reply) : reply_(std::move(reply)) {}

// A handler may let its result go without answering; the caller then still hears notImplemented
// instead of waiting on.
MethodResult::~MethodResult() {
  if (!answered_) NotImplemented();
}

// The first answer wins and later ones return false. Without a reply object the answer just counts
// as given.
bool MethodResult::Answer(Bytes bytes) {
  if (answered_) return false;
  answered_ = true;
  return reply_ ? reply_->Send(std::move(bytes)) : true;
}

bool MethodResult::Success(const EncodableValue& result) {
  if (answered_) return false;
  return Answer(StandardMethodCodec::GetInstance().EncodeSuccessEnvelope(result));
}

bool MethodResult::Error(const std::string& code, const std::string& message, const EncodableValue& details) {
  if (answered_) return false;
  return Answer(StandardMethodCodec::GetInstance().EncodeErrorEnvelope(code, message, details));
}

// No bytes at all is the form that DecodeEnvelope reads as notImplemented.
bool MethodResult::NotImplemented() { return Answer({}); }

MethodChannel::MethodChannel(BinaryMessenger* messenger, std::string name)
    : messenger_(messenger), name_(std::move(name)) {}

void MethodChannel::SetMethodCallHandler(MethodCallHandler handler) {
  // An empty handler is passed on bare, so the channel counts as having none; wrapped in the
  // lambda below it would be called.
  if (!handler) {
    messenger_->SetMessageHandler(name_, {});
    return;
  }
  messenger_->SetMessageHandler(
      name_, [handler = std::move(handler)](const Bytes& message, std::shared_ptr<BinaryReply> reply) {
        auto result = std::make_unique<MethodResult>(std::move(reply));
        auto call = StandardMethodCodec::GetInstance().DecodeMethodCall(message.data(), message.size());
        if (!call) {
          result->Error("bad_args", "Malformed method call: " + call.error);
          return;
        }
        handler(*call.value, std::move(result));
      });
}

void MethodChannel::InvokeMethod(const std::string& method, EncodableValue arguments,
                                 std::function<void(MethodResponse)> onResponse) {
  Bytes message = StandardMethodCodec::GetInstance().EncodeMethodCall({method, std::move(arguments)});
  BinaryReplyCallback callback;
  if (onResponse) {
    callback = [onResponse = std::move(onResponse)](std::optional<Bytes> reply) {
      MethodResponse response;
      // Nobody listens on the channel. A listener that declines sends an empty reply instead,
      // which becomes notImplemented below.
      if (!reply) {
        response.kind = MethodResponse::Kind::noHandler;
        onResponse(std::move(response));
        return;
      }
      auto envelope = StandardMethodCodec::GetInstance().DecodeEnvelope(reply->data(), reply->size());
      if (!envelope) {
        response.kind = MethodResponse::Kind::malformed;
        // The decoder's error text travels in code here; message stays unset.
        response.code = envelope.error;
      } else {
        auto& e = *envelope.value;
        switch (e.kind) {
          case MethodEnvelope::Kind::success:
            response.kind = MethodResponse::Kind::success;
            response.result = std::move(e.result);
            break;
          case MethodEnvelope::Kind::error:
            response.kind = MethodResponse::Kind::error;
            response.code = std::move(e.code);
            response.message = e.message.value_or("");
            response.details = std::move(e.details);
            break;
          case MethodEnvelope::Kind::notImplemented: response.kind = MethodResponse::Kind::notImplemented; break;
        }
      }
      onResponse(std::move(response));
    };
  }
  messenger_->Send(name_, std::move(message), std::move(callback));
}

}  // namespace engine
