// Encoding and decoding a typical call of the capture channel and its answer.
#include <benchmark/benchmark.h>

#include "engine/standard_codec.h"

using namespace engine;

namespace {

// Measures the standard method codec purely in memory, with no channel or engine behind it.
// StartCall builds one call with a one-entry argument map, and the encode and decode benchmarks
// share it, so their two times are for the same message.
MethodCall StartCall() {
  return {"start",
          EncodableValue(EncodableMap{{EncodableValue("outputPath"),
                                       EncodableValue("C:\\Users\\Zoë\\Documents\\recordings\\1765712345678.wav")}})};
}

void BM_EncodeStartCall(benchmark::State& state) {
  const auto& codec = StandardMethodCodec::GetInstance();
  const MethodCall call = StartCall();
  for (auto _ : state) benchmark::DoNotOptimize(codec.EncodeMethodCall(call));
}
BENCHMARK(BM_EncodeStartCall);

void BM_DecodeStartCall(benchmark::State& state) {
  const auto& codec = StandardMethodCodec::GetInstance();
  // Encoded once before the loop, so only decoding is timed.
  const auto bytes = codec.EncodeMethodCall(StartCall());
  for (auto _ : state) benchmark::DoNotOptimize(codec.DecodeMethodCall(bytes.data(), bytes.size()));
}
BENCHMARK(BM_DecodeStartCall);

void BM_LevelRoundTrip(benchmark::State& state) {
  // The most frequent call: getLevel, four times a second, answered with a double.
  const auto& codec = StandardMethodCodec::GetInstance();
  for (auto _ : state) {
    // One pass covers four codec steps, the call and then its reply, each encoded and decoded, so
    // the reported time is for the whole exchange.
    auto call = codec.EncodeMethodCall({"getLevel", EncodableValue()});
    auto decodedCall = codec.DecodeMethodCall(call.data(), call.size());
    auto reply = codec.EncodeSuccessEnvelope(EncodableValue(0.42));
    auto envelope = codec.DecodeEnvelope(reply.data(), reply.size());
    benchmark::DoNotOptimize(decodedCall);
    benchmark::DoNotOptimize(envelope);
  }
}
BENCHMARK(BM_LevelRoundTrip);

}  // namespace
