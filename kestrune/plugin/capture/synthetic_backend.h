#pragma once
// A scripted audio system for tests and benchmarks: one device per direction, producing packets
// in real time at its own rate and sample format, with flags, timestamps, failures and default
// devices that change on request.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "capture/audio_backend.h"

namespace kestrune {

struct SyntheticDevice {
  bool present = true;           // false: the direction has no default endpoint
  std::string openError;         // non-empty: every open fails with this text
  std::string id = "synthetic";  // the default endpoint's id
  bool idReadable = true;        // false: the open stream cannot tell its id
  StreamFormat format{48000, 2, SampleFormat::float32, 8};
  uint32_t packetFrames = 480;  // 10 ms at 48 kHz
  int openDelayMs = 0;          // time an open takes
  // The value of every channel of the frame captured at clock time `time` (100 ns units).
  std::function<double(int64_t time)> signal = [](int64_t) { return 0.25; };
  // Flags of the packet with the given index since the open.
  std::function<uint32_t(int64_t packet)> flags = [](int64_t) { return 0u; };
  int64_t timestampOffset = 0;  // added to every packet's position
};

class SyntheticBackend : public AudioBackend {
 public:
  explicit SyntheticBackend(Clock& clock) : clock_(clock) {}

  void Set(Flow flow, SyntheticDevice device);
  // Changes only the id of the default endpoint (a new default device of the same kind).
  void SetDefaultId(Flow flow, const std::string& id);
  void SetContextError(const std::string& error);
  // Successful opens so far.
  int opens(Flow flow) const;

  std::unique_ptr<AudioContext> CreateContext(std::string& error) override;

 private:
  friend class SyntheticContext;
  SyntheticDevice Get(Flow flow) const;
  void CountOpen(Flow flow);

  Clock& clock_;
  mutable std::mutex mutex_;
  std::map<Flow, SyntheticDevice> devices_;
  std::map<Flow, int> opens_;
  std::string contextError_;
};

// Encodes one sample value in the given format (little-endian).
void EncodeSample(SampleFormat format, double value, uint8_t* out);

}  // namespace kestrune
