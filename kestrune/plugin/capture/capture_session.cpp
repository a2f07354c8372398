#include "capture/capture_session.h"

#include <algorithm>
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
    CaptureError error;
    Stop(outputPath_, error);
  }
}

bool CaptureSession::Start(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                           const std::filesystem::path& output, CaptureError& error) {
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
    RemovePartialFile(MixRoomPath(outputPath_));
  };

  if (!systemTrack_.Open(systemTrackPath_, origin) || !micTrack_.Open(micTrackPath_, origin)) {
    error.Set(Failure::cannotCreateFiles, Texts().cannotCreateFiles);
    abandon();
    return false;
  }
  // A disk that is full already would record nothing at all. The room for an in-place mixdown's
  // record is kept now, while the disk has it.
  if (!systemTrack_.CanWrite() || !micTrack_.CanWrite() || !ReserveMixRoom(output)) {
    error.Set(Failure::noRoom, Texts().noRoom);
    abandon();
    return false;
  }
  std::string deviceError;
  if (!systemWorker_.Start(true, &systemTrack_, deviceError)) {
    error.Set(Failure::device, std::move(deviceError));
    abandon();
    return false;
  }
  std::string micError;  // the microphone is optional: recording goes on without it
  micWorker_.Start(false, &micTrack_, micError);
  recording_ = true;
  return true;
}

bool CaptureSession::Stop(const std::filesystem::path& output, CaptureError& error) {
  if (!recording_) {
    error.Set(Failure::notRecording, Texts().notRecording);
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
  return MixDown(systemTrackPath_, micTrackPath_, output, hints, error, mixedInPlace_);
}

bool MixDown(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
             const std::filesystem::path& output, const MixHints& hints, CaptureError& error, bool& mixedInPlace) {
  mixedInPlace = false;
  if (!MixToWav(systemTrack, micTrack, output, error, hints)) {
    switch (error.kind) {
      case Failure::noAudio:
        // Tracks without a sample hold nothing to keep: they go, instead of waiting for the next
        // start to find them.
        RemoveTracks(systemTrack, micTrack, output);
        return false;
      case Failure::noRoom:
        // A disk without room for the WAV beside the tracks (it filled during the recording, or
        // the tracks took what was left): the WAV is then written into the tracks' own space.
        mixedInPlace = MixToWavInPlace(systemTrack, micTrack, output, error);
        return mixedInPlace;
      default:
        // Any other failure (the WAV was written but could not be put on the disk or named, the
        // folder is gone, ...) leaves the tracks whole for the next try.
        return false;
    }
  }
  RemoveTracks(systemTrack, micTrack, output);
  return true;
}

void RemoveTracks(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                  const std::filesystem::path& output) {
  // The room first: what a crash leaves then is a track, which the next start finds.
  RemovePartialFile(MixRoomPath(output));
  RemovePartialFile(systemTrack);  // regular files only: a track may have been a device
  test_hooks::AtMixPoint(test_hooks::MixPoint::trackRemoved);
  RemovePartialFile(micTrack);
}

bool RecoverTracks(const std::filesystem::path& systemTrack, const std::filesystem::path& micTrack,
                   const std::filesystem::path& output, CaptureError& error) {
  // An in-place mixdown cut short: its record says which part of its track is converted already,
  // and only it can finish the WAV.
  switch (ResumeMixInPlace(systemTrack, micTrack, output, error)) {
    case Resumed::finished: return true;
    case Resumed::failed: return false;
    case Resumed::nothing: break;
  }
  std::error_code ec;
  const bool systemThere = std::filesystem::is_regular_file(systemTrack, ec);
  const bool micThere = std::filesystem::is_regular_file(micTrack, ec);
  if (!systemThere && !micThere) {
    error.Set(Failure::noAudio, Texts().noAudio);
    return false;
  }
  // A complete WAV as long as the tracks beside it: the mixdown finished, only the tracks'
  // removal was cut short. (The track left after an in-place mixdown is the shorter one.)
  uint64_t wavSamples = 0;
  const auto samplesOf = [&ec](const std::filesystem::path& track, bool there) -> uint64_t {
    return there ? std::filesystem::file_size(track, ec) / sizeof(float) : 0;
  };
  const uint64_t trackSamples =
      std::min(std::max(samplesOf(systemTrack, systemThere), samplesOf(micTrack, micThere)), kWavMaxSamples);
  if (ReadCompleteWav(output, wavSamples) && wavSamples >= trackSamples && wavSamples > 0) {
    RemoveTracks(systemTrack, micTrack, output);
    return true;
  }
  // A WAV cut short under its temporary name is of no use, and takes room.
  RemovePartialFile(PartialWavPath(output));
  bool mixedInPlace = false;
  return MixDown(systemTrack, micTrack, output, {}, error, mixedInPlace);
}

float CaptureSession::GetLevel() const {
  const float system = systemTrack_.level();
  const float mic = micTrack_.level();
  return mic > system ? mic : system;
}

}  // namespace kestrune
