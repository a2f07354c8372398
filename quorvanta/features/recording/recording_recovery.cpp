#include "features/recording/recording_recovery.h"

#include <QScopeGuard>

#include "features/recording/recording_files.h"
#include "features/recording_session.h"
#include "platform/kestrune.h"
#include "store/recording_journal.h"

bool interruptedRecordingToRecover() {
  const std::optional<QString> first = journalRecordingPath();
  if (first && !segmentsWithUnmixedTracks(*first).isEmpty()) return true;
  return !segmentsWithUnmixedTracksIn(recordingsFolder()).isEmpty();
}

QCoro::Task<> recoverInterruptedRecording(std::shared_ptr<RecordingSession> session) {
  // The journal's recording first; then any tracks in the recordings folder that no journal names
  // (the preferences could not be saved, or the journal went with them): once mixed, they are
  // drafts like any other unsent recording.
  QStringList segments;
  if (const std::optional<QString> first = journalRecordingPath()) segments = segmentsWithUnmixedTracks(*first);
  for (const QString& segment : segmentsWithUnmixedTracksIn(recordingsFolder()))
    if (!segments.contains(segment)) segments.append(segment);
  // Listed as being saved from now on: should the mix outlast the splash, the home screen shows them.
  // Each is taken off the list once its mix has ended, whatever ends it.
  if (session) session->recoveries().begin(segments);
  QStringList left = segments;
  const auto ended = qScopeGuard([session, &left] {
    if (session)
      for (const QString& segment : left) session->recoveries().end(segment);
  });
  for (const QString& segment : segments) {
    try {
      co_await Kestrune::recoverTracks(segment);
    } catch (const CaptureException&) {
      // Left as it is: the check reports the recording by what is on disk.
    } catch (const std::runtime_error&) {}
    left.removeOne(segment);
    if (session) session->recoveries().end(segment);
  }
}
