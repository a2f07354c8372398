#include "features/recording/recording_recovery.h"

#include "features/recording/recording_files.h"
#include "platform/kestrune.h"
#include "store/recording_journal.h"

bool interruptedRecordingToRecover() {
  const std::optional<QString> first = journalRecordingPath();
  return first && !segmentsWithUnmixedTracks(*first).isEmpty();
}

QCoro::Task<> recoverInterruptedRecording() {
  const std::optional<QString> first = journalRecordingPath();
  if (!first) co_return;
  for (const QString& segment : segmentsWithUnmixedTracks(*first)) {
    try {
      co_await Kestrune::recoverTracks(segment);
    } catch (...) {
      // Left as it is: the check reports the recording by what is on disk.
    }
  }
}
