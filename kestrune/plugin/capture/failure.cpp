/*
 * Maps each kind of failure to its code and keeps the one set of texts, handed out by reference so
 * that a change to it reaches later readers.
 */
#include "capture/failure.h"

namespace kestrune {

const char* FailureCode(Failure failure) {
  switch (failure) {
    case Failure::none: return "";
    case Failure::badArguments: return "bad_args";
    case Failure::noRoom: return "no_room";
    case Failure::cannotCreateFiles: return "files_failed";
    case Failure::device: return "start_failed";
    case Failure::noAudio: return "no_audio";
    case Failure::cannotWrite: return "write_failed";
    case Failure::notRecording: return "not_recording";
    case Failure::recordingRunning: return "recording_running";
    case Failure::unfinishedMix: return "mix_unfinished";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

FailureTexts& Texts() {
  static FailureTexts texts;
  return texts;
}

}  // namespace kestrune
