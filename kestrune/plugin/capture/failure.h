#pragma once
// What a capture operation failed of. Every decision (which answer to give, whether the tracks
// go, whether the WAV is written into their space) is taken on the kind; the text only describes
// the failure to the user and in logs. The kind travels on the channel as a stable code.

#include <ostream>
#include <string>

namespace kestrune {

enum class Failure {
  none,
  badArguments,       // "bad_args": a call without the arguments it needs
  noRoom,             // "no_room": the disk has no room (for the recording, or for its WAV)
  cannotCreateFiles,  // "files_failed": the recording's files could not be created
  device,             // "start_failed": the audio system or a device failed
  noAudio,            // "no_audio": there is nothing to mix
  cannotWrite,        // "write_failed": the WAV could not be written (not for want of room)
  notRecording,       // "not_recording": a stop without a recording
  recordingRunning,   // "recording_running": the tracks asked for belong to the running recording
  unfinishedMix,      // "mix_unfinished": a mixdown into a track's own space was cut short and what it
                      // left cannot be trusted (its record is missing, damaged or of another version)
};

// The failure's code on the channel.
const char* FailureCode(Failure failure);

// A failure and the text that describes it.
struct CaptureError {
  Failure kind = Failure::none;
  std::string text;

  void Set(Failure failure, std::string description) {
    kind = failure;
    text = std::move(description);
  }
};

// For messages (tests and logs): the text.
inline std::ostream& operator<<(std::ostream& out, const CaptureError& error) { return out << error.text; }

// The texts of the failures, in English. Shown, never compared: a test replaces them all.
struct FailureTexts {
  const char* noAudioSystem = "Could not reach the Windows audio system.";
  const char* noSpeakers = "No speakers or headphones found to record from.";
  const char* noMicrophone = "No microphone found.";
  const char* cannotOpen = "Could not open the audio device.";
  const char* noFormat = "Could not read the audio device format.";
  const char* refused = "The audio device refused to start capturing.";
  const char* noAttach = "Could not attach to the audio stream.";
  const char* wouldNotStart = "The audio stream would not start.";
  const char* noResponse = "The audio device did not respond.";
  const char* cannotCreateFiles = "Could not create the recording files.";
  const char* noRoom = "There is no room on the disk for the recording.";
  const char* notRecording = "Not currently recording.";
  const char* noAudio = "The recording produced no audio.";
  const char* cannotWrite = "Could not write the finished recording.";
  const char* noRoomForWav = "There is no room on the disk for the finished recording.";
  const char* outputPathRequired = "outputPath is required";
  const char* recordingRunning = "The recording is running.";
  const char* unfinishedMix =
      "The recording's audio was being finished when the program stopped, and the note of how far it got is "
      "missing or damaged. Its files are kept as they are.";
};

// The texts in use.
FailureTexts& Texts();

}  // namespace kestrune
