#include "capture/capture_worker.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "capture/dsp.h"

namespace kestrune {
namespace {

constexpr int64_t kDeviceCheckInterval = 10'000'000;  // 1 s in units of 100 ns
constexpr int kIdlePollMs = 5;
constexpr int kReopenPauseMs = 500;
// The most that a stop still takes from a stream, so that a device that goes on delivering (or
// whose positions never reach the stop) cannot hold the stop.
constexpr int64_t kMaxDrain = 10 * 10'000'000;  // 10 s of the stream's frames (100 ns units)

}  // namespace

CaptureWorker::CaptureWorker(AudioBackend& backend, Clock& clock, int startTimeoutMs)
    : backend_(backend), clock_(clock), startTimeoutMs_(startTimeoutMs) {}

CaptureWorker::~CaptureWorker() { Stop(); }

bool CaptureWorker::Start(bool loopback, TrackWriter* track, std::string& error) {
  Stop();
  loopback_ = loopback;
  track_ = track;
  ready_ = false;
  running_ = true;
  drain_ = false;
  {
    std::lock_guard lock(mutex_);
    errorText_.clear();
  }
  thread_ = std::thread([this] { Run(); });

  std::string text;
  {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, std::chrono::milliseconds(startTimeoutMs_), [this] { return !running_ || ready_; });
    text = errorText_;
  }
  if (ready_ && text.empty()) return true;
  error = text.empty() ? Texts().noResponse : text;
  Stop();
  return false;
}

void CaptureWorker::Stop() { Finish(0, false); }

void CaptureWorker::Stop(int64_t stopAt) { Finish(stopAt, true); }

void CaptureWorker::Finish(int64_t stopAt, bool drain) {
  {
    std::lock_guard lock(mutex_);
    stopAt_ = stopAt;
    drain_ = drain && running_;
    running_ = false;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool CaptureWorker::Pause(int ms) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !running_; });
  return running_;
}

void CaptureWorker::Fail(const std::string& text) {
  {
    std::lock_guard lock(mutex_);
    errorText_ = text;
    running_ = false;
  }
  wake_.notify_all();
}

// What the capture thread holds while it runs: the audio system, the open stream, and the path of
// its packets to the track.
struct CaptureWorker::Source {
  std::unique_ptr<AudioContext> context;
  Flow flow = Flow::capture;
  std::unique_ptr<AudioStream> stream;  // none while the device is to be opened again
  StreamFormat format;
  Resampler resampler;
  std::vector<float> mono, resampled;
  int64_t lastCheck = 0;  // when the default device was last compared with the stream's
  bool opened = false;    // a stream has been open once

  // Hands the first `frames` frames of `packet` to `track`, as 16 kHz mono.
  void Take(TrackWriter& track, const Packet& packet, uint32_t frames) {
    Downmix(format, packet.data, frames, (packet.flags & kPacketSilent) != 0, mono);
    resampler.Process(mono.data(), mono.size(), resampled);
    if (!resampled.empty()) {
      track.Write(resampled.data(), resampled.size(), packet.position, (packet.flags & kPacketTimestampError) == 0);
    }
  }
};

void CaptureWorker::Run() {
  std::string error;
  Source source;
  source.context = backend_.CreateContext(error);
  if (!source.context) {
    Fail(error.empty() ? Texts().noAudioSystem : error);
    return;
  }
  source.flow = loopback_ ? Flow::render : Flow::capture;
  while (running_) {
    if (!source.stream && !OpenStream(source)) break;
    // A stream that failed, or whose device is no longer the default, is opened again.
    if (source.stream && !ReadPackets(source)) source.stream.reset();
  }
  if (drain_ && source.stream && source.format.sampleRate > 0) Drain(source);
  source.stream.reset();
  source.context.reset();
}

bool CaptureWorker::OpenStream(Source& source) {
  std::string error;
  source.stream = source.context->Open(source.flow, loopback_, error);
  if (!source.stream) {
    // The first stream decides whether the recording starts; later ones are tried again.
    if (!source.opened) {
      Fail(error.empty() ? Texts().noResponse : error);
      return false;
    }
    Pause(kReopenPauseMs);
    return true;
  }
  if (!source.opened) {
    source.opened = true;
    {
      std::lock_guard lock(mutex_);
      ready_ = true;
    }
    wake_.notify_all();
  }
  source.format = source.stream->format();
  source.resampler.Reset(static_cast<double>(source.format.sampleRate) / kTrackRate);
  source.lastCheck = clock_.Now();
  return true;
}

// A stream whose own id could not be read is never taken for a changed device.
bool CaptureWorker::DeviceChanged(Source& source) {
  const int64_t now = clock_.Now();
  if (now - source.lastCheck <= kDeviceCheckInterval) return false;
  source.lastCheck = now;
  const std::string id = source.context->DefaultEndpointId(source.flow);
  return !id.empty() && !source.stream->deviceId().empty() && id != source.stream->deviceId();
}

bool CaptureWorker::ReadPackets(Source& source) {
  AudioStream& stream = *source.stream;
  while (running_) {
    uint32_t frames = 0;
    if (DeviceChanged(source) || !stream.NextPacketSize(frames)) return false;
    if (frames == 0) {
      Pause(kIdlePollMs);
      continue;
    }
    // Every packet that is waiting, taken in one go.
    while (running_ && frames > 0) {
      Packet packet;
      if (!stream.GetBuffer(packet)) return false;
      source.Take(*track_, packet, packet.frames);
      stream.ReleaseBuffer(packet.frames);
      if (!stream.NextPacketSize(frames)) return false;
    }
  }
  return true;
}

void CaptureWorker::Drain(Source& source) {
  AudioStream& stream = *source.stream;
  const int64_t stopAt = stopAt_;
  const int64_t rate = source.format.sampleRate;
  int64_t budget = kMaxDrain * rate / 10'000'000;
  uint32_t frames = 0;
  while (budget > 0 && stream.NextPacketSize(frames) && frames > 0) {
    Packet packet;
    if (!stream.GetBuffer(packet)) break;
    uint32_t keep = packet.frames;
    const bool timed = (packet.flags & kPacketTimestampError) == 0;
    if (timed) {
      const int64_t before = std::min(stopAt - packet.position, kMaxDrain);
      const int64_t due = before <= 0 ? 0 : (before * rate + 9'999'999) / 10'000'000;
      keep = static_cast<uint32_t>(std::min<int64_t>(due, keep));
    }
    keep = static_cast<uint32_t>(std::min<int64_t>(budget, keep));
    if (keep > 0) source.Take(*track_, packet, keep);
    stream.ReleaseBuffer(packet.frames);
    budget -= packet.frames;
    if (keep < packet.frames) break;  // the stream has reached the stop
  }
}

}  // namespace kestrune
