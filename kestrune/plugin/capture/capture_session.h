#pragma once
// One recording at a time: two raw tracks beside the WAV file, two capture workers (the
// computer's sound, required; the microphone, optional), and the mixdown at the end.

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

#include "capture/audio_backend.h"
#include "capture/capture_worker.h"
#include "capture/track_writer.h"

namespace kestrune {

class CaptureSession {
 public:
  CaptureSession(AudioBackend& backend, Clock& clock, int startTimeoutMs = 4000);
  // A recording still running is finished as by Stop: it is mixed down to its output path and
  // the tracks go when that succeeds.
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  // Called on a capture thread, once per recording, when a track write first fails (a full disk),
  // with the recording's output path. Set before Start.
  void SetOnWriteFailure(std::function<void(const std::filesystem::path& output)> onWriteFailure);

  // Starts recording into the two tracks; `output` is where the WAV goes should the session be
  // destroyed before Stop. A running recording is left as it is (true). Tracks that cannot take
  // a first second of samples (a full disk) fail the start; a failed start leaves no track.
  bool Start(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
             const std::filesystem::path& output, CaptureError& error);
  // Ends the recording and writes the WAV to `output`; the tracks are deleted only on success,
  // or when they hold no sample at all.
  // When a track could not be written in full (a full disk), the WAV holds what was written
  // before the failure and cutShort() says so. When the WAV cannot be written beside the tracks
  // (no room), it is written into their space and mixedInPlace() says so.
  bool Stop(const std::filesystem::path& output, CaptureError& error);
  // Whether the recording that the last Stop finished lost its end to a failed write.
  bool cutShort() const { return cutShort_; }
  // Whether the last Stop found no room for the WAV beside the tracks and wrote it into their
  // space instead (the disk is full, or nearly).
  bool mixedInPlace() const { return mixedInPlace_; }

  bool recording() const { return recording_.load(); }
  // The louder of the two tracks' last levels.
  float GetLevel() const;

 private:
  Clock& clock_;
  std::atomic<bool> recording_{false};
  TrackWriter systemTrack_;
  TrackWriter micTrack_;
  CaptureWorker systemWorker_;
  CaptureWorker micWorker_;
  std::filesystem::path systemTrackPath_;
  std::filesystem::path micTrackPath_;
  std::filesystem::path outputPath_;
  bool cutShort_ = false;
  bool mixedInPlace_ = false;
  std::atomic<bool> failureReported_{false};
  std::function<void(const std::filesystem::path&)> onWriteFailure_;
};

// Mixes the two tracks into `output` and removes them (Stop's mixdown): beside them, or, when the
// disk has no room for that, into their own space (`mixedInPlace`). Tracks without any sample
// are removed too (noAudio); on any other failure they stay.
bool MixDown(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
             const std::filesystem::path& output, const MixHints& hints, CaptureError& error, bool& mixedInPlace);
// Removes the tracks, and the room kept for an in-place mixdown of `output`.
void RemoveTracks(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                  const std::filesystem::path& output);

// Mixes the tracks that a recording which never stopped (the process was killed) left beside
// `output` into that WAV file and removes them; whatever mixdown was under way when it was killed
// is finished. Tracks without any sample are removed as well; `error` then says that there was no
// audio. False when there are no tracks or the WAV could not be written (the tracks then stay).
bool RecoverTracks(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                   const std::filesystem::path& output, CaptureError& error);

}  // namespace kestrune
