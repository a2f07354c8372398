/*
 * Plays an audio system by computing its sound from the clock. A context asks the backend for a
 * copy of the direction's device, taken under the backend's mutex, and moves it into a new stream;
 * a later Set or SetDefaultId therefore shows in contexts already made, but not in streams already
 * open. A stream is read in the order NextPacketSize, GetBuffer, ReleaseBuffer: only the release
 * moves the position on, so without it the same packet comes again.
 */
#include "capture/synthetic_backend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace kestrune {

void EncodeSample(SampleFormat format, double value, uint8_t* out) {
  auto integer = [&](double scale, int bytes) {
    const double clamped = std::clamp(value, -1.0, 1.0);
    int64_t v = static_cast<int64_t>(std::llround(clamped * scale));
    // Two's complement has one step fewer above zero: 1.0 as int16 rounds to 32768 and is cut to
    // 32767, while -1.0 keeps -32768.
    v = std::clamp<int64_t>(v, static_cast<int64_t>(-scale), static_cast<int64_t>(scale) - 1);
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
  };
  switch (format) {
    case SampleFormat::int16: integer(32768.0, 2); break;
    case SampleFormat::int24: integer(8388608.0, 3); break;
    case SampleFormat::int32: integer(2147483648.0, 4); break;
    case SampleFormat::float32: {
      // Floats skip the clamp, so values beyond ±1.0 reach the reader as they are.
      const float f = static_cast<float>(value);
      std::memcpy(out, &f, 4);
      break;
    }
    case SampleFormat::unknown: break;
  }
}

namespace {

class SyntheticStream : public AudioStream {
 public:
  SyntheticStream(Clock& clock, SyntheticDevice device)
      : clock_(clock), device_(std::move(device)), start_(clock.Now()) {
    if (device_.idReadable) id_ = device_.id;
  }

  StreamFormat format() const override { return device_.format; }
  const std::string& deviceId() const override { return id_; }

  bool NextPacketSize(uint32_t& frames) override {
    const int64_t elapsed = clock_.Now() - start_;
    // At 48000 Hz with packets of 480 frames, 99,999 units make 479 frames and no packet yet;
    // 100,000 units (10 ms) make 480 and the first one. A late reader gets the backlog one packet
    // at a time.
    const int64_t due = elapsed * static_cast<int64_t>(device_.format.sampleRate) / 10'000'000;
    frames = due - delivered_ >= device_.packetFrames ? device_.packetFrames : 0;
    return true;
  }

  bool GetBuffer(Packet& packet) override {
    const StreamFormat& f = device_.format;
    const uint32_t frames = device_.packetFrames;
    // Bytes that no sample is encoded into stay zero, as with an unknown format. The packet points
    // into this buffer, so its data holds until the next GetBuffer.
    buffer_.assign(static_cast<size_t>(frames) * f.blockAlign, 0);
    const uint32_t bytes = StreamFormat::BytesPerSample(f.sample);
    for (uint32_t i = 0; i < frames; ++i) {
      const double v = device_.signal(FrameTime(delivered_ + i));
      for (uint32_t c = 0; c < f.channels && bytes; ++c) {
        EncodeSample(f.sample, v, buffer_.data() + static_cast<size_t>(i) * f.blockAlign + c * bytes);
      }
    }
    packet.data = buffer_.data();
    packet.frames = frames;
    packet.flags = device_.flags(packets_);
    packet.position = FrameTime(delivered_) + device_.timestampOffset;
    return true;
  }

  void ReleaseBuffer(uint32_t frames) override {
    delivered_ += frames;
    ++packets_;
  }

 private:
  int64_t FrameTime(int64_t frame) const {
    // Computed from the whole frame count, so rounding never adds up: frame 1 at 48000 Hz is 208
    // units after the start, frame 48000 exactly 10,000,000.
    return start_ + frame * 10'000'000 / static_cast<int64_t>(device_.format.sampleRate);
  }

  Clock& clock_;
  SyntheticDevice device_;
  std::string id_;
  int64_t start_;
  int64_t delivered_ = 0;
  int64_t packets_ = 0;
  std::vector<uint8_t> buffer_;
};

}  // namespace

class SyntheticContext : public AudioContext {
 public:
  explicit SyntheticContext(SyntheticBackend& backend) : backend_(backend) {}

  std::string DefaultEndpointId(Flow flow) override {
    SyntheticDevice d = backend_.Get(flow);
    return d.present ? d.id : std::string();
  }

  std::unique_ptr<AudioStream> Open(Flow flow, bool, std::string& error) override {
    SyntheticDevice d = backend_.Get(flow);
    // The delay comes before the checks, so failing opens take as long, and the backend's mutex is
    // not held meanwhile.
    if (d.openDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(d.openDelayMs));
    if (!d.present) {
      error = flow == Flow::render ? Texts().noSpeakers : Texts().noMicrophone;
      return nullptr;
    }
    if (!d.openError.empty()) {
      error = d.openError;
      return nullptr;
    }
    backend_.CountOpen(flow);
    return std::make_unique<SyntheticStream>(backend_.clock_, std::move(d));
  }

 private:
  SyntheticBackend& backend_;
};

void SyntheticBackend::Set(Flow flow, SyntheticDevice device) {
  std::lock_guard lock(mutex_);
  devices_[flow] = std::move(device);
}

void SyntheticBackend::SetDefaultId(Flow flow, const std::string& id) {
  std::lock_guard lock(mutex_);
  devices_[flow].id = id;
}

void SyntheticBackend::SetContextError(const std::string& error) {
  std::lock_guard lock(mutex_);
  contextError_ = error;
}

int SyntheticBackend::opens(Flow flow) const {
  std::lock_guard lock(mutex_);
  auto it = opens_.find(flow);
  return it == opens_.end() ? 0 : it->second;
}

SyntheticDevice SyntheticBackend::Get(Flow flow) const {
  std::lock_guard lock(mutex_);
  auto it = devices_.find(flow);
  // A direction that was never set acts as a default device, which is present.
  return it == devices_.end() ? SyntheticDevice{} : it->second;
}

void SyntheticBackend::CountOpen(Flow flow) {
  std::lock_guard lock(mutex_);
  ++opens_[flow];
}

std::unique_ptr<AudioContext> SyntheticBackend::CreateContext(std::string& error) {
  std::lock_guard lock(mutex_);
  if (!contextError_.empty()) {
    error = contextError_;
    return nullptr;
  }
  return std::make_unique<SyntheticContext>(*this);
}

}  // namespace kestrune
