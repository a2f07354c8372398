/*
 * Turns typed values into bytes and back, and frames them as method calls and answers. A value is
 * a type byte followed by its payload; lists and maps recurse, so WriteValue and ReadValue have to
 * agree byte for byte. A call is a name value followed by an arguments value, while a success or
 * error answer starts with a kind byte. Padding counts from the start of the whole buffer, so a
 * value that contains padding can't be encoded alone and then pasted in at another offset.
 * Malformed input comes back as an error text with no value set.
 */
#include "engine/standard_codec.h"

#include <cstring>
#include <type_traits>

namespace engine {
namespace {

// These numbers are part of the message format, so both ends must agree on them. None of them is
// 5, which ReadValue refuses as an unknown type.
enum TypeByte : uint8_t {
  kNull = 0,
  kTrue = 1,
  kFalse = 2,
  kInt32 = 3,
  kInt64 = 4,
  kFloat64 = 6,
  kString = 7,
  kUInt8List = 8,
  kInt32List = 9,
  kInt64List = 10,
  kFloat64List = 11,
  kList = 12,
  kMap = 13,
};

// Nesting beyond this is refused rather than risking the stack on hostile input.
constexpr int kMaxDepth = 256;

// Adds no padding itself; where the reader expects an aligned number, WriteAlignment has to run
// first.
template <typename T>
void WriteRaw(std::vector<uint8_t>& out, T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));  // the targets are little-endian
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

// A first byte up to 253 is the size itself; 254 and 255 announce a 16-bit or a 32-bit size. So
// 253 takes one byte, 254 takes three (254, 254, 0) and 70000 takes five.
void WriteSize(std::vector<uint8_t>& out, size_t size) {
  if (size < 254) {
    out.push_back(static_cast<uint8_t>(size));
  } else if (size <= 0xffff) {
    out.push_back(254);
    WriteRaw<uint16_t>(out, static_cast<uint16_t>(size));
  } else {
    out.push_back(255);
    WriteRaw<uint32_t>(out, static_cast<uint32_t>(size));
  }
}

// Pads with zeros until the buffer's length is a multiple of the alignment. With 2 bytes written
// and an alignment of 8, six zeros follow.
void WriteAlignment(std::vector<uint8_t>& out, size_t alignment) {
  while (out.size() % alignment != 0) out.push_back(0);
}

// The padding is written for an empty list too, because TypedList skips it whatever the count. An
// int32 list {1, 2} at the start of a buffer takes 12 bytes: type, size, two zeros and eight bytes
// of data.
template <typename T>
void WriteTypedList(std::vector<uint8_t>& out, uint8_t type, const std::vector<T>& list) {
  out.push_back(type);
  WriteSize(out, list.size());
  if (sizeof(T) > 1) WriteAlignment(out, sizeof(T));
  if (!list.empty()) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(list.data());
    out.insert(out.end(), bytes, bytes + list.size() * sizeof(T));
  }
}

// A cursor over the caller's buffer. pos and error refer to the caller's variables, so nested
// ReadValue calls all advance one position. pos must not pass size, since the checks subtract
// these unsigned numbers.
struct Reader {
  const uint8_t* data;
  size_t size;
  size_t& pos;
  std::string& error;

  bool Fail(const std::string& why) {
    error = why + " at byte " + std::to_string(pos);
    return false;
  }
  // Compares n with the bytes left instead of adding it to pos, a sum that could wrap for a huge
  // n.
  bool Need(size_t n) {
    if (size - pos < n) return Fail("truncated message");
    return true;
  }
  template <typename T>
  bool Raw(T& value) {
    if (!Need(sizeof(T))) return false;
    std::memcpy(&value, data + pos, sizeof(T));
    pos += sizeof(T);
    return true;
  }
  // Mirrors WriteSize, but also takes a longer form than needed: 254, 5, 0 reads as 5.
  bool Size(size_t& result) {
    uint8_t first = 0;
    if (!Raw(first)) return false;
    if (first < 254) {
      result = first;
    } else if (first == 254) {
      uint16_t v = 0;
      if (!Raw(v)) return false;
      result = v;
    } else {
      uint32_t v = 0;
      if (!Raw(v)) return false;
      result = v;
    }
    return true;
  }
  // Skips padding without looking at its content. At pos 2 with an alignment of 8 it needs six
  // more bytes and moves to 8; the comma expression yields true after the move.
  bool Align(size_t alignment) {
    size_t mod = pos % alignment;
    if (mod == 0) return true;
    return Need(alignment - mod) && (pos += alignment - mod, true);
  }
  // A number of the given type, aligned to its size where `aligned`, as the value.
  template <typename T>
  bool Number(EncodableValue& value, bool aligned = false) {
    T number = 0;
    if ((aligned && !Align(sizeof(T))) || !Raw(number)) return false;
    value = EncodableValue(number);
    return true;
  }
  // A list of numbers of the given type (its size, then the numbers aligned to theirs), as the value.
  template <typename T>
  bool TypedList(EncodableValue& value) {
    size_t count = 0;
    if (!Size(count)) return false;
    if (sizeof(T) > 1 && !Align(sizeof(T))) return false;
    // Dividing the rest keeps count * sizeof(T) from overflowing, and checking before the vector
    // is made keeps a false count from allocating a huge block. With 12 bytes left, an int32 count
    // of 4 is refused, as 12 / 4 is 3.
    if (count > (size - pos) / sizeof(T)) return Fail("truncated typed list");
    std::vector<T> list(count);
    if (count) std::memcpy(list.data(), data + pos, count * sizeof(T));
    pos += count * sizeof(T);
    value = EncodableValue(std::move(list));
    return true;
  }
};

}  // namespace

const StandardMessageCodec& StandardMessageCodec::GetInstance() {
  static const StandardMessageCodec instance;
  return instance;
}

// Appends one value, choosing the layout by the type the variant holds. A new alternative needs a
// branch here and a case in ReadValue: without a branch, nothing at all is written for it.
void StandardMessageCodec::WriteValue(std::vector<uint8_t>& out, const EncodableValue& value) const {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          out.push_back(kNull);
        } else if constexpr (std::is_same_v<T, bool>) {
          out.push_back(v ? kTrue : kFalse);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          out.push_back(kInt32);
          WriteRaw(out, v);
        } else if constexpr (std::is_same_v<T, int64_t>) {
          out.push_back(kInt64);
          WriteRaw(out, v);
        } else if constexpr (std::is_same_v<T, double>) {
          out.push_back(kFloat64);
          // Doubles are the only single numbers that are padded; integers follow their type byte
          // directly. A double at the start of a buffer takes 16 bytes: type, seven zeros and
          // eight bytes of data.
          WriteAlignment(out, 8);
          WriteRaw(out, v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          out.push_back(kString);
          WriteSize(out, v.size());
          out.insert(out.end(), v.begin(), v.end());
        } else if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
          WriteTypedList(out, kUInt8List, v);
        } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
          WriteTypedList(out, kInt32List, v);
        } else if constexpr (std::is_same_v<T, std::vector<int64_t>>) {
          WriteTypedList(out, kInt64List, v);
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
          WriteTypedList(out, kFloat64List, v);
        } else if constexpr (std::is_same_v<T, EncodableList>) {
          out.push_back(kList);
          WriteSize(out, v.size());
          for (const auto& item : v) WriteValue(out, item);
        } else if constexpr (std::is_same_v<T, EncodableMap>) {
          out.push_back(kMap);
          // The size counts entries, not values: a map of 3 is followed by 6 values, key and item
          // in turn.
          WriteSize(out, v.size());
          for (const auto& [key, item] : v) {
            WriteValue(out, key);
            WriteValue(out, item);
          }
        }
      },
      static_cast<const EncodableVariant&>(value));
}

// Reads one value at pos and leaves pos just behind it; whether more bytes may follow is for the
// caller to decide. On failure value keeps what it held, though pos may have moved.
bool StandardMessageCodec::ReadValue(const uint8_t* data, size_t size, size_t& pos, EncodableValue& value,
                                     std::string& error, int depth) const {
  Reader r{data, size, pos, error};
  if (depth > kMaxDepth) return r.Fail("nesting too deep");
  uint8_t type = 0;
  if (!r.Raw(type)) return false;
  switch (type) {
    case kNull: value = EncodableValue(); return true;
    case kTrue:
    case kFalse: value = EncodableValue(type == kTrue); return true;
    case kInt32: return r.Number<int32_t>(value);
    case kInt64: return r.Number<int64_t>(value);
    case kFloat64: return r.Number<double>(value, /*aligned=*/true);
    case kString: {
      size_t length = 0;
      if (!r.Size(length) || !r.Need(length)) return false;
      // The bytes are taken as they are, with no check of their encoding.
      value = EncodableValue(std::string(reinterpret_cast<const char*>(data + pos), length));
      pos += length;
      return true;
    }
    case kUInt8List: return r.TypedList<uint8_t>(value);
    case kInt32List: return r.TypedList<int32_t>(value);
    case kInt64List: return r.TypedList<int64_t>(value);
    case kFloat64List: return r.TypedList<double>(value);
    case kList: {
      size_t count = 0;
      if (!r.Size(count)) return false;
      // Every element takes at least one byte: a size beyond the rest is a lie.
      if (count > size - pos) return r.Fail("truncated list");
      EncodableList list;
      // The check above limits this reservation to the number of bytes left.
      list.reserve(count);
      for (size_t i = 0; i < count; ++i) {
        EncodableValue item;
        if (!ReadValue(data, size, pos, item, error, depth + 1)) return false;
        list.push_back(std::move(item));
      }
      value = EncodableValue(std::move(list));
      return true;
    }
    case kMap: {
      size_t count = 0;
      if (!r.Size(count)) return false;
      // An entry takes at least two bytes, one each for key and item: with 5 bytes left, a count
      // of 3 is refused.
      if (count > (size - pos) / 2) return r.Fail("truncated map");
      EncodableMap map;
      for (size_t i = 0; i < count; ++i) {
        EncodableValue key, item;
        if (!ReadValue(data, size, pos, key, error, depth + 1) || !ReadValue(data, size, pos, item, error, depth + 1))
          return false;
        // A repeated key is no error; the later item replaces the earlier one.
        map[std::move(key)] = std::move(item);
      }
      value = EncodableValue(std::move(map));
      return true;
    }
    // Raw has already moved past the type byte; stepping back makes the error name that byte's own
    // position.
    default: --pos; return r.Fail("unknown type byte " + std::to_string(type));
  }
}

std::vector<uint8_t> StandardMessageCodec::EncodeMessage(const EncodableValue& value) const {
  std::vector<uint8_t> out;
  WriteValue(out, value);
  return out;
}

// The message must be exactly one value. Empty input is an error here, unlike in DecodeEnvelope,
// where it has a meaning.
Decoded<EncodableValue> StandardMessageCodec::DecodeMessage(const uint8_t* data, size_t size) const {
  Decoded<EncodableValue> result;
  size_t pos = 0;
  EncodableValue value;
  if (size == 0) {
    result.error = "empty message";
  } else if (!ReadValue(data, size, pos, value, result.error)) {
    // error already set
  } else if (pos != size) {
    result.error = "trailing bytes after the value";
  } else {
    result.value = std::move(value);
  }
  return result;
}

const StandardMethodCodec& StandardMethodCodec::GetInstance() {
  static const StandardMethodCodec instance;
  return instance;
}

std::vector<uint8_t> StandardMethodCodec::EncodeMethodCall(const MethodCall& call) const {
  const auto& codec = StandardMessageCodec::GetInstance();
  std::vector<uint8_t> out;
  codec.WriteValue(out, EncodableValue(call.method));
  codec.WriteValue(out, call.arguments);
  return out;
}

Decoded<MethodCall> StandardMethodCodec::DecodeMethodCall(const uint8_t* data, size_t size) const {
  const auto& codec = StandardMessageCodec::GetInstance();
  Decoded<MethodCall> result;
  size_t pos = 0;
  EncodableValue name, arguments;
  if (!codec.ReadValue(data, size, pos, name, result.error)) return result;
  if (!name.Is<std::string>()) {
    result.error = "method name is not a string";
    return result;
  }
  // A message may end after the name; the arguments then stay null.
  if (pos < size && !codec.ReadValue(data, size, pos, arguments, result.error)) return result;
  if (pos != size) {
    result.error = "trailing bytes after the arguments";
    return result;
  }
  result.value = MethodCall{*name.Get<std::string>(), std::move(arguments)};
  return result;
}

// The kind byte is in the buffer before the value, so it counts for padding: a double result has
// kind, type and six zeros, then its data from byte 8.
std::vector<uint8_t> StandardMethodCodec::EncodeSuccessEnvelope(const EncodableValue& result) const {
  std::vector<uint8_t> out{0};
  StandardMessageCodec::GetInstance().WriteValue(out, result);
  return out;
}

std::vector<uint8_t> StandardMethodCodec::EncodeErrorEnvelope(const std::string& code, const std::string& message,
                                                              const EncodableValue& details) const {
  const auto& codec = StandardMessageCodec::GetInstance();
  std::vector<uint8_t> out{1};
  codec.WriteValue(out, EncodableValue(code));
  // An empty message goes out as null, so DecodeEnvelope leaves the message unset and InvokeMethod
  // turns it back into an empty string.
  codec.WriteValue(out, message.empty() ? EncodableValue() : EncodableValue(message));
  codec.WriteValue(out, details);
  return out;
}

Decoded<MethodEnvelope> StandardMethodCodec::DecodeEnvelope(const uint8_t* data, size_t size) const {
  const auto& codec = StandardMessageCodec::GetInstance();
  Decoded<MethodEnvelope> result;
  MethodEnvelope envelope;
  // MethodResult::NotImplemented sends no bytes, so an empty envelope is a valid answer.
  if (size == 0) {
    envelope.kind = MethodEnvelope::Kind::notImplemented;
    result.value = std::move(envelope);
    return result;
  }
  // Reading starts behind the kind byte but keeps the whole buffer's start, so that Align skips
  // the same padding the encoder wrote.
  size_t pos = 1;
  if (data[0] == 0) {
    envelope.kind = MethodEnvelope::Kind::success;
    if (!codec.ReadValue(data, size, pos, envelope.result, result.error)) return result;
  } else if (data[0] == 1) {
    envelope.kind = MethodEnvelope::Kind::error;
    EncodableValue code, message;
    if (!codec.ReadValue(data, size, pos, code, result.error) ||
        !codec.ReadValue(data, size, pos, message, result.error) ||
        !codec.ReadValue(data, size, pos, envelope.details, result.error))
      return result;
    // The code must be a string and the message a string or null, which the dereferences below
    // rely on; details may be any value.
    if (!code.Is<std::string>() || !(message.IsNull() || message.Is<std::string>())) {
      result.error = "malformed error envelope";
      return result;
    }
    envelope.code = *code.Get<std::string>();
    if (message.Is<std::string>()) envelope.message = *message.Get<std::string>();
  } else {
    result.error = "unknown envelope kind " + std::to_string(data[0]);
    return result;
  }
  if (pos != size) {
    result.error = "trailing bytes after the envelope";
    return result;
  }
  result.value = std::move(envelope);
  return result;
}

}  // namespace engine
