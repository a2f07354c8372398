#pragma once
// Method channels: named method calls over a messenger with the standard method codec.

#include <functional>
#include <memory>
#include <string>

#include "engine/binary_messenger.h"
#include "engine/standard_codec.h"

namespace engine {

// The one answer of a method call. Exactly one of the three may be given, once; later calls
// return false and are dropped. A result destroyed unanswered answers "not implemented".
class MethodResult {
 public:
  explicit MethodResult(std::shared_ptr<BinaryReply> reply);
  MethodResult(const MethodResult&) = delete;
  MethodResult& operator=(const MethodResult&) = delete;
  ~MethodResult();

  bool Success(const EncodableValue& result = EncodableValue());
  bool Error(const std::string& code, const std::string& message = {},
             const EncodableValue& details = EncodableValue());
  bool NotImplemented();
  bool answered() const { return answered_; }

 private:
  bool Answer(Bytes bytes);
  std::shared_ptr<BinaryReply> reply_;
  bool answered_ = false;
};

// The outcome of invoking a method, as the caller sees it.
struct MethodResponse {
  enum class Kind { success, error, notImplemented, noHandler, malformed };
  Kind kind = Kind::malformed;
  EncodableValue result;   // success
  std::string code;        // error; for malformed, the reason
  std::string message;     // error
  EncodableValue details;  // error
};

using MethodCallHandler = std::function<void(const MethodCall& call, std::unique_ptr<MethodResult> result)>;

class MethodChannel {
 public:
  MethodChannel(BinaryMessenger* messenger, std::string name);

  const std::string& name() const { return name_; }

  // Handles incoming calls; a call that cannot be decoded is answered with the error "bad_args".
  void SetMethodCallHandler(MethodCallHandler handler);

  // Sends a call; `onResponse` runs later on the platform thread.
  void InvokeMethod(const std::string& method, EncodableValue arguments,
                    std::function<void(MethodResponse)> onResponse = {});

 private:
  BinaryMessenger* messenger_;
  std::string name_;
};

}  // namespace engine
