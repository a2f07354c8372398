#include "capture/capture_worker.h"

#include <chrono>
#include <vector>

#include "capture/dsp.h"

namespace kestrune {
namespace {

constexpr int64_t kDeviceCheckInterval = 10'000'000;  // 1 s in units of 100 ns
constexpr int kIdlePollMs = 5;
constexpr int kReopenPauseMs = 500;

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
  error = text.empty() ? text::kNoResponse : text;
  Stop();
  return false;
}

void CaptureWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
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
    Fail(error.empty() ? text::kNoAudioSystem : error);
    return;
  }
  const Flow flow = loopback_ ? Flow::render : Flow::capture;
  std::unique_ptr<AudioStream> stream;
  bool firstAttempt = true;
  Resampler resampler;
  std::vector<float> mono, resampled;
  StreamFormat format;
  int64_t lastCheck = 0;

  while (running_) {
    if (!stream) {
      error.clear();
      stream = context->Open(flow, loopback_, error);
      if (!stream) {
        if (firstAttempt) {
          Fail(error.empty() ? text::kNoResponse : error);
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
        Downmix(format, packet.data, packet.frames, (packet.flags & kPacketSilent) != 0, mono);
        resampler.Process(mono.data(), mono.size(), resampled);
        if (!resampled.empty()) {
          track_->Write(resampled.data(), resampled.size(), packet.position,
                        (packet.flags & kPacketTimestampError) == 0);
        }
        stream->ReleaseBuffer(packet.frames);
        if (!stream->NextPacketSize(frames)) {
          stream.reset();
          break;
        }
        if (frames == 0) break;
      }
    }
  }
  stream.reset();
  context.reset();
}

}  // namespace kestrune
