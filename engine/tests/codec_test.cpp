#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/standard_codec.h"

using namespace engine;

namespace {

std::vector<uint8_t> Encode(const EncodableValue& v) { return StandardMessageCodec::GetInstance().EncodeMessage(v); }

EncodableValue RoundTrip(const EncodableValue& v) {
  auto bytes = Encode(v);
  auto decoded = StandardMessageCodec::GetInstance().DecodeMessage(bytes);
  EXPECT_TRUE(decoded) << decoded.error;
  return decoded ? *decoded.value : EncodableValue();
}

}  // namespace

TEST(StandardCodec, RoundTripsEveryKindOfValue) {
  const std::string longText(70000, 'x');  // needs the 32-bit size form
  const std::vector<EncodableValue> cases = {
      EncodableValue(),
      EncodableValue(true),
      EncodableValue(false),
      EncodableValue(int32_t{0}),
      EncodableValue(std::numeric_limits<int32_t>::min()),
      EncodableValue(std::numeric_limits<int32_t>::max()),
      EncodableValue(std::numeric_limits<int64_t>::min()),
      EncodableValue(std::numeric_limits<int64_t>::max()),
      EncodableValue(3.25),
      EncodableValue(-0.0),
      EncodableValue(std::numeric_limits<double>::infinity()),
      EncodableValue(""),
      EncodableValue("Grüße — 会议 🎙"),
      EncodableValue(std::string(253, 'a')),
      EncodableValue(std::string(254, 'b')),
      EncodableValue(longText),
      EncodableValue(std::vector<uint8_t>{}),
      EncodableValue(std::vector<uint8_t>{0, 1, 255}),
      EncodableValue(std::vector<int32_t>{-1, 0, std::numeric_limits<int32_t>::max()}),
      EncodableValue(std::vector<int64_t>{std::numeric_limits<int64_t>::min(), 7}),
      EncodableValue(std::vector<double>{0.5, -1e300}),
      EncodableValue(EncodableList{}),
      EncodableValue(EncodableMap{}),
      EncodableValue(
          EncodableList{EncodableValue(1), EncodableValue("two"), EncodableValue(EncodableList{EncodableValue(3.0)})}),
      EncodableValue(EncodableMap{
          {EncodableValue("outputPath"), EncodableValue("C:\\Users\\Zoë\\rec.wav")},
          {EncodableValue("nested"),
           EncodableValue(EncodableMap{{EncodableValue(int64_t{5}), EncodableValue(std::vector<double>{1.5})}})},
          {EncodableValue(), EncodableValue(true)}}),
  };
  for (size_t i = 0; i < cases.size(); ++i) { EXPECT_EQ(RoundTrip(cases[i]), cases[i]) << "case " << i; }
  const EncodableValue nan = RoundTrip(EncodableValue(std::nan("")));
  ASSERT_TRUE(nan.Is<double>());
  EXPECT_TRUE(std::isnan(*nan.Get<double>()));
}

TEST(StandardCodec, WritesTheDocumentedBytes) {
  // int32 little-endian
  EXPECT_EQ(Encode(EncodableValue(int32_t{1})), (std::vector<uint8_t>{3, 1, 0, 0, 0}));
  // a string with a one-byte size
  EXPECT_EQ(Encode(EncodableValue("hi")), (std::vector<uint8_t>{7, 2, 'h', 'i'}));
  // 254-byte string: size marker 254 then 16-bit size
  auto bytes = Encode(EncodableValue(std::string(300, 'z')));
  EXPECT_EQ(bytes[1], 254);
  EXPECT_EQ(bytes[2] | (bytes[3] << 8), 300);
  // A double inside a list is aligned to 8 from the start of the message.
  bytes = Encode(EncodableValue(EncodableList{EncodableValue(1.0)}));
  ASSERT_EQ(bytes.size(), 16u);  // 12, 1, 6, 5 bytes padding, 8 bytes of value
  EXPECT_EQ(bytes[2], 6);
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 3, bytes.begin() + 8)), std::vector<uint8_t>(5, 0));
  // An int32 list is aligned to 4 after its size.
  bytes = Encode(EncodableValue(std::vector<int32_t>{1}));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{9, 1, 0, 0, 1, 0, 0, 0}));
}

TEST(StandardCodec, RejectsMalformedInputWithoutCrashing) {
  const std::vector<std::vector<uint8_t>> cases = {
      {},                                 // empty
      {99},                               // unknown type
      {3, 1, 0},                          // truncated int32
      {4, 1, 2, 3},                       // truncated int64
      {6, 0, 0},                          // double without room for alignment
      {7, 5, 'a'},                        // string shorter than its size
      {7, 254, 1},                        // truncated 16-bit size
      {7, 255, 0xff, 0xff, 0xff, 0x7f},   // absurd 32-bit size
      {12, 3, 0},                         // list with missing elements
      {12, 255, 0xff, 0xff, 0xff, 0xff},  // list claiming 4 billion entries
      {13, 1, 7, 1, 'k'},                 // map entry without its value
      {10, 2, 0, 0, 0, 0, 0, 0, 1, 0},    // int64 list cut short
      {0, 0},                             // trailing byte
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    auto decoded = StandardMessageCodec::GetInstance().DecodeMessage(cases[i]);
    EXPECT_FALSE(decoded) << "case " << i;
    EXPECT_FALSE(decoded.error.empty()) << "case " << i;
  }
  // Deep nesting is refused rather than overflowing the stack.
  std::vector<uint8_t> deep;
  for (int i = 0; i < 100000; ++i) deep.insert(deep.end(), {12, 1});
  deep.push_back(0);
  EXPECT_FALSE(StandardMessageCodec::GetInstance().DecodeMessage(deep));
}

TEST(StandardMethodCodec, CallsAndEnvelopes) {
  const auto& codec = StandardMethodCodec::GetInstance();
  MethodCall call{"start", EncodableValue(EncodableMap{{EncodableValue("outputPath"), EncodableValue("/tmp/a.wav")}})};
  auto bytes = codec.EncodeMethodCall(call);
  auto decoded = codec.DecodeMethodCall(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded) << decoded.error;
  EXPECT_EQ(decoded.value->method, "start");
  EXPECT_EQ(decoded.value->arguments, call.arguments);

  bytes = codec.EncodeSuccessEnvelope(EncodableValue(0.5));
  auto envelope = codec.DecodeEnvelope(bytes.data(), bytes.size());
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope.value->kind, MethodEnvelope::Kind::success);
  EXPECT_EQ(envelope.value->result, EncodableValue(0.5));

  bytes = codec.EncodeErrorEnvelope("start_failed", "No microphone.", EncodableValue(int32_t{7}));
  envelope = codec.DecodeEnvelope(bytes.data(), bytes.size());
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope.value->kind, MethodEnvelope::Kind::error);
  EXPECT_EQ(envelope.value->code, "start_failed");
  EXPECT_EQ(envelope.value->message, "No microphone.");
  EXPECT_EQ(envelope.value->details, EncodableValue(int32_t{7}));

  envelope = codec.DecodeEnvelope(nullptr, 0);
  ASSERT_TRUE(envelope);
  EXPECT_EQ(envelope.value->kind, MethodEnvelope::Kind::notImplemented);

  // Malformed envelopes: unknown kind, error code that is not a string, success without a value.
  const std::vector<std::vector<uint8_t>> badEnvelopes = {{2}, {1, 3, 1, 0, 0, 0, 0, 0}, {0}};
  for (const auto& b : badEnvelopes) EXPECT_FALSE(codec.DecodeEnvelope(b.data(), b.size()));
  // Malformed calls: a name that is not a string, garbage after the name.
  const std::vector<std::vector<uint8_t>> badCalls = {{3, 1, 0, 0, 0}, {7, 1, 'x', 99}};
  for (const auto& b : badCalls) EXPECT_FALSE(codec.DecodeMethodCall(b.data(), b.size()));
}
