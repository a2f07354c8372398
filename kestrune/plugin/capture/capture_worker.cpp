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

void CaptureWorker::Run() {
  std::string error;
  std::unique_ptr<AudioContext> context = backend_.CreateContext(error);
  if (!context) {
    Fail(error.empty() ? Texts().noAudioSystem : error);
    return;
  }
  const Flow flow = loopback_ ? Flow::render : Flow::capture;
  std::unique_ptr<AudioStream> stream;
  bool firstAttempt = true;
  Resampler resampler;
  std::vector<float> mono, resampled;
  StreamFormat format;
  int64_t lastCheck = 0;
  const auto take = [&](const Packet& packet, uint32_t frames) {
    Downmix(format, packet.data, frames, (packet.flags & kPacketSilent) != 0, mono);
    resampler.Process(mono.data(), mono.size(), resampled);
    if (!resampled.empty()) {
      track_->Write(resampled.data(), resampled.size(), packet.position, (packet.flags & kPacketTimestampError) == 0);
    }
  };

  while (running_) {
    if (!stream) {
      error.clear();
      stream = context->Open(flow, loopback_, error);
      if (!stream) {
        if (firstAttempt) {
          Fail(error.empty() ? Texts().noResponse : error);
          break;
        }
        Pause(kReopenPauseMs);
        continue;
      }
      if (firstAttempt) {
        firstAttempt = false;
        {
          std::lock_guard lock(mutex_);
          ready_ = true;
        }
        wake_.notify_all();
      }
      format = stream->format();
      resampler.Reset(static_cast<double>(format.sampleRate) / kTrackRate);
      lastCheck = clock_.Now();
    }

    // Packet loop of the open stream; leaving it with `stream` reset reopens the device.
    while (running_ && stream) {
      const int64_t now = clock_.Now();
      if (now - lastCheck > kDeviceCheckInterval) {
        lastCheck = now;
        const std::string id = context->DefaultEndpointId(flow);
        // A stream whose own id could not be read is never taken for a changed device.
        if (!id.empty() && !stream->deviceId().empty() && id != stream->deviceId()) {
          stream.reset();
          break;
        }
      }
      uint32_t frames = 0;
      if (!stream->NextPacketSize(frames)) {
        stream.reset();
        break;
      }
      if (frames == 0) {
        Pause(kIdlePollMs);
        continue;
      }
      while (running_) {
        Packet packet;
        if (!stream->GetBuffer(packet)) {
          stream.reset();
          break;
        }
        take(packet, packet.frames);
        stream->ReleaseBuffer(packet.frames);
        if (!stream->NextPacketSize(frames)) {
          stream.reset();
          break;
        }
        if (frames == 0) break;
      }
    }
  }
  // What the stream captured before the stop and this thread has not read yet: packets up to
  // the stop moment, a packet across it cut there. Only what is waiting is taken, nothing is
  // waited for.
  if (drain_ && stream && format.sampleRate > 0) {
    const int64_t stopAt = stopAt_;
    const int64_t rate = format.sampleRate;
    int64_t budget = kMaxDrain * rate / 10'000'000;
    uint32_t frames = 0;
    while (budget > 0 && stream->NextPacketSize(frames) && frames > 0) {
      Packet packet;
      if (!stream->GetBuffer(packet)) break;
      uint32_t keep = packet.frames;
      const bool timed = (packet.flags & kPacketTimestampError) == 0;
      if (timed) {
        const int64_t before = std::min(stopAt - packet.position, kMaxDrain);
        const int64_t due = before <= 0 ? 0 : (before * rate + 9'999'999) / 10'000'000;
        keep = static_cast<uint32_t>(std::min<int64_t>(due, keep));
      }
      keep = static_cast<uint32_t>(std::min<int64_t>(budget, keep));
      if (keep > 0) take(packet, keep);
      stream->ReleaseBuffer(packet.frames);
      budget -= packet.frames;
      if (keep < packet.frames) break;  // the stream has reached the stop
    }
  }
  stream.reset();
  context.reset();
}

}  // namespace kestrune
