#pragma once
// One source of a recording, read on a capture thread of its own: the default render endpoint
// by loopback (the computer's sound) or the default capture endpoint (the microphone). Each
// packet is mixed down to mono, resampled to 16 kHz and handed to the source's track.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "capture/audio_backend.h"
#include "capture/track_writer.h"

namespace kestrune {

class CaptureWorker {
 public:
  // `startTimeoutMs`: how long Start waits for the first stream to open.
  CaptureWorker(AudioBackend& backend, Clock& clock, int startTimeoutMs = 4000);
  ~CaptureWorker();
  CaptureWorker(const CaptureWorker&) = delete;
  CaptureWorker& operator=(const CaptureWorker&) = delete;

  // Starts the thread and waits until its first stream is open. On failure the thread has
  // ended and `error` holds the reason.
  bool Start(bool loopback, TrackWriter* track, std::string& error);
  // Clears the running flag and waits for the thread to end.
  void Stop();
  // As Stop, but the thread first takes what its stream holds of the time before `stopAt` (clock
  // time) and has not been read yet: a thread that a busy machine held up would otherwise leave
  // the end of the recording in the stream.
  void Stop(int64_t stopAt);

  bool running() const { return running_.load(); }

 private:
  struct Source;  // what the thread holds while it runs (capture_worker.cpp)

  // The capture thread: opens the stream, reads it until the stop (opening it again when it
  // fails or the default device changes), then takes what it holds of the time before the stop.
  void Run();
  // Opens the stream. The first time, a failure ends the thread (false) and a success tells Start;
  // later, a failure waits a little and leaves the stream closed for the next try.
  bool OpenStream(Source& source);
  // Whether the default device is no longer the one the stream reads (checked once a second).
  bool DeviceChanged(Source& source);
  // Hands the stream's packets to the track until the worker stops (true) or the stream fails or
  // its device changes (false).
  bool ReadPackets(Source& source);
  // After a stop with a stop time: what the stream holds up to that time and was not read yet.
  // Only what is waiting is taken, nothing is waited for.
  void Drain(Source& source);
  // Sleeps up to `ms`, waking early when the worker is stopped; false once stopped.
  bool Pause(int ms);
  void Fail(const std::string& text);
  void Finish(int64_t stopAt, bool drain);

  AudioBackend& backend_;
  Clock& clock_;
  const int startTimeoutMs_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::atomic<bool> ready_{false};
  std::atomic<bool> drain_{false};
  std::atomic<int64_t> stopAt_{0};
  bool loopback_ = false;
  TrackWriter* track_ = nullptr;

  std::mutex mutex_;  // guards errorText_ and the wake-ups
  std::condition_variable wake_;
  std::string errorText_;
};

}  // namespace kestrune
