#include "capture/capture_session.h"

#include <system_error>

#include "capture/mix_to_wav.h"

namespace kestrune {

CaptureSession::CaptureSession(AudioBackend& backend, Clock& clock, int startTimeoutMs)
    : clock_(clock), systemWorker_(backend, clock, startTimeoutMs), micWorker_(backend, clock, startTimeoutMs) {}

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

  if (!systemTrack_.Open(systemTrackPath_, origin)) {
    error = text::kCannotCreateFiles;
    return false;
  }
  if (!micTrack_.Open(micTrackPath_, origin)) {
    systemTrack_.Close();
    error = text::kCannotCreateFiles;
    return false;
  }
  if (!systemWorker_.Start(true, &systemTrack_, error)) {
    systemTrack_.Close();
    micTrack_.Close();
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
  systemWorker_.Stop();
  micWorker_.Stop();
  const bool systemOk = systemTrack_.Close();
  const bool micOk = micTrack_.Close();
  // A track that could not be written in full no longer lies on the time line: keep both
  // tracks as they are rather than mix something misaligned.
  if (!systemOk || !micOk) {
    error = text::kCannotWrite;
    return false;
  }
  const ChunkPeaks systemPeaks = systemTrack_.peaks(), micPeaks = micTrack_.peaks();
  if (!MixToWav(systemTrackPath_, micTrackPath_, output, error, MixHints{&systemPeaks, &micPeaks})) return false;
  std::error_code ec;
  std::filesystem::remove(systemTrackPath_, ec);
  std::filesystem::remove(micTrackPath_, ec);
  return true;
}

float CaptureSession::GetLevel() const {
  const float system = systemTrack_.level();
  const float mic = micTrack_.level();
  return mic > system ? mic : system;
}

}  // namespace kestrune
