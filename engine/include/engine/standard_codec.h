#pragma once
// The standard binary codec of the engine's channels.
//
// Every value is a type byte followed by its payload, little-endian:
//   0 null, 1 true, 2 false, 3 int32, 4 int64, 6 float64 (aligned to 8), 7 UTF-8 string,
//   8 byte list, 9 int32 list (aligned to 4), 10 int64 list (aligned to 8),
//   11 float64 list (aligned to 8), 12 list, 13 map.
// Sizes (string bytes, list and map entries) are one byte below 254; 254 is followed by a 16-bit
// size, 255 by a 32-bit size. Alignment is counted from the start of the message and filled with
// zero bytes.
//
// Method calls are the method name (a string value) followed by the arguments value. Envelopes:
// a success is byte 0 and the result value; an error is byte 1, the code (string), the message
// (string or null) and the details value; an empty reply means the method is not implemented.

#include <optional>
#include <string>
#include <vector>

#include "engine/encodable_value.h"

namespace engine {

// A decoding result: the value, or the reason the bytes were rejected.
template <typename T>
struct Decoded {
  std::optional<T> value;
  std::string error;
  explicit operator bool() const { return value.has_value(); }
};

class StandardMessageCodec {
 public:
  static const StandardMessageCodec& GetInstance();

  std::vector<uint8_t> EncodeMessage(const EncodableValue& value) const;
  // Rejects truncated input, unknown type bytes, invalid sizes and trailing bytes.
  Decoded<EncodableValue> DecodeMessage(const uint8_t* data, size_t size) const;
  Decoded<EncodableValue> DecodeMessage(const std::vector<uint8_t>& bytes) const {
    return DecodeMessage(bytes.data(), bytes.size());
  }

  // Streaming pieces, used by the method codec to put several values in one buffer.
  void WriteValue(std::vector<uint8_t>& out, const EncodableValue& value) const;
  // Reads one value at `pos`, advancing it; false with `error` set on malformed input.
  bool ReadValue(const uint8_t* data, size_t size, size_t& pos, EncodableValue& value, std::string& error,
                 int depth = 0) const;
};

// A call of a named method with its arguments.
struct MethodCall {
  std::string method;
  EncodableValue arguments;
};

// An envelope as read back by the caller of a method.
struct MethodEnvelope {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::notImplemented;
  EncodableValue result;  // success
  std::string code;       // error
  std::optional<std::string> message;
  EncodableValue details;
};

class StandardMethodCodec {
 public:
  static const StandardMethodCodec& GetInstance();

  std::vector<uint8_t> EncodeMethodCall(const MethodCall& call) const;
  Decoded<MethodCall> DecodeMethodCall(const uint8_t* data, size_t size) const;

  std::vector<uint8_t> EncodeSuccessEnvelope(const EncodableValue& result) const;
  std::vector<uint8_t> EncodeErrorEnvelope(const std::string& code, const std::string& message,
                                           const EncodableValue& details) const;
  Decoded<MethodEnvelope> DecodeEnvelope(const uint8_t* data, size_t size) const;
};

}  // namespace engine
