#include "capture/capture_session.h"

#include <system_error>

#include "capture/files.h"
#include "capture/mix_to_wav.h"

namespace kestrune {

CaptureSession::CaptureSession(AudioBackend& backend, Clock& clock, int startTimeoutMs)
    : clock_(clock), systemWorker_(backend, clock, startTimeoutMs), micWorker_(backend, clock, startTimeoutMs) {
  const auto failed = [this] {
    if (failureReported_.exchange(true)) return;
    if (onWriteFailure_) onWriteFailure_(outputPath_);
  };
  systemTrack_.SetOnFailure(failed);
  micTrack_.SetOnFailure(failed);
}

void CaptureSession::SetOnWriteFailure(std::function<void(const std::filesystem::path&)> onWriteFailure) {
  onWriteFailure_ = std::move(onWriteFailure);
}

CaptureSession::~CaptureSession() {
  if (recording_) {
    std::string error;
    Stop(outputPath_, error);
  }
}

bool CaptureSession::Start(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                           const std::filesystem::path& output, std::string& error) {
  if (recording_) return true;
  const int64_t origin = clock_.Now();
  systemTrackPath_ = systemTrack;
  micTrackPath_ = micTrack;
  outputPath_ = output;
  failureReported_ = false;
  // A start that fails leaves no empty track behind, which would later pass for a recording.
  const auto abandon = [this] {
    systemTrack_.Close();
    micTrack_.Close();
    RemovePartialFile(systemTrackPath_);
    RemovePartialFile(micTrackPath_);
  };

  if (!systemTrack_.Open(systemTrackPath_, origin)) {
    error = text::kCannotCreateFiles;
    abandon();
    return false;
  }
  if (!micTrack_.Open(micTrackPath_, origin)) {
    error = text::kCannotCreateFiles;
    abandon();
    return false;
  }
  // A disk that is full already would record nothing at all.
  if (!systemTrack_.CanWrite() || !micTrack_.CanWrite()) {
    error = text::kNoRoom;
    abandon();
    return false;
  }
  if (!systemWorker_.Start(true, &systemTrack_, error)) {
    abandon();
    return false;
  }
  std::string micError;  // the microphone is optional: recording goes on without it
  micWorker_.Start(false, &micTrack_, micError);
  recording_ = true;
  return true;
}

bool CaptureSession::Stop(const std::filesystem::path& output, std::string& error) {
  if (!recording_) {
    error = text::kNotRecording;
    return false;
  }
  recording_ = false;
  // The recording ends now; what the streams captured until now is still taken from them.
  const int64_t stopAt = clock_.Now();
  systemWorker_.Stop(stopAt);
  micWorker_.Stop(stopAt);
  const bool systemOk = systemTrack_.Close();
  const bool micOk = micTrack_.Close();
  // A track that could not be written in full (a full disk) holds the recording up to the
  // failure, still on the time line: that much is mixed, and the loss is reported.
  cutShort_ = !systemOk || !micOk;
  mixedInPlace_ = false;
  const ChunkPeaks systemPeaks = systemTrack_.peaks(), micPeaks = micTrack_.peaks();
  const MixHints hints = cutShort_ ? MixHints{} : MixHints{&systemPeaks, &micPeaks};
  if (!MixToWav(systemTrackPath_, micTrackPath_, output, error, hints)) {
    // Tracks without a sample hold nothing to keep: they go, instead of waiting for the next
    // start to find them.
    if (error == text::kNoAudio) {
      RemovePartialFile(systemTrackPath_);
      RemovePartialFile(micTrackPath_);
      return false;
    }
    // A disk without room for the WAV beside the tracks (it filled during the recording, or the
    // tracks took what was left): the WAV is then written into the tracks' own space.
    if (error != text::kCannotWrite) return false;
    mixedInPlace_ = MixToWavInPlace(systemTrackPath_, micTrackPath_, output, error);
    return mixedInPlace_;
  }
  RemovePartialFile(systemTrackPath_);  // regular files only: a track may have been a device
  RemovePartialFile(micTrackPath_);
  return true;
}

bool RecoverTracks(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                   const std::filesystem::path& output, std::string& error) {
  std::error_code ec;
  const bool systemThere = std::filesystem::is_regular_file(systemTrack, ec);
  const bool micThere = std::filesystem::is_regular_file(micTrack, ec);
  if (!systemThere && !micThere) {
    error = text::kNoAudio;
    return false;
  }
  bool mixed = MixToWav(systemTrack, micTrack, output, error);
  // The disk that filled is full still: the WAV goes into the tracks' own space.
  if (!mixed && error == text::kCannotWrite) mixed = MixToWavInPlace(systemTrack, micTrack, output, error);
  // Tracks that hold no sample are of no use either; tracks that hold audio stay until it is in
  // the WAV.
  if (mixed || error == text::kNoAudio) {
    RemovePartialFile(systemTrack);
    RemovePartialFile(micTrack);
  }
  return mixed;
}

float CaptureSession::GetLevel() const {
  const float system = systemTrack_.level();
  const float mic = micTrack_.level();
  return mic > system ? mic : system;
}

}  // namespace kestrune
