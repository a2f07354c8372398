#include "features/recording/recording_recovery.h"

#include <QScopeGuard>

#include "features/recording/recording_files.h"
#include "features/recording_session.h"
#include "platform/kestrune.h"
#include "store/recording_journal.h"

namespace {

// Why a recording is left unfinished by a failed recovery; none when nothing of it is left to
// finish (tracks without a sample are removed; the running recording's are not left over).
std::optional<UnfinishedWhy> unfinishedWhy(CaptureFailure kind) {
  switch (kind) {
    case CaptureFailure::noAudio:
    case CaptureFailure::recordingRunning: return std::nullopt;
    case CaptureFailure::noRoom: return UnfinishedWhy::NoRoom;
    case CaptureFailure::cannotWrite:
    case CaptureFailure::cannotCreateFiles: return UnfinishedWhy::CannotWrite;
    case CaptureFailure::unfinishedMix: return UnfinishedWhy::Damaged;
    default: return UnfinishedWhy::Other;
  }
}

}  // namespace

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
  co_await recoverSegments(std::move(session), std::move(segments));
}

QCoro::Task<> recoverRecording(std::shared_ptr<RecordingSession> session, QString first) {
  co_await recoverSegments(std::move(session), segmentsWithUnmixedTracks(first));
}

QCoro::Task<> recoverSegments(std::shared_ptr<RecordingSession> session, QStringList segments) {
  // Listed as being saved from now on: should the mix outlast the splash, the home screen shows them.
  // Each is taken off the list once its mix has ended, whatever ends it.
  if (session) session->recoveries().claim(segments);
  QStringList left = segments;
  const auto ended = qScopeGuard([session, &left] {
    if (session)
      for (const QString& segment : left) session->recoveries().release(segment);
  });
  for (const QString& segment : segments) {
    std::optional<UnfinishedWhy> failure;
    try {
      co_await Kestrune::recoverTracks(segment);
    } catch (const CaptureException& e) {
      // Left as it is: the check reports the recording by what is on disk.
      failure = unfinishedWhy(e.kind());
    } catch (const std::runtime_error&) {
      failure = UnfinishedWhy::Other;
    }
    left.removeOne(segment);
    if (session) {
      if (failure) session->recoveries().failed(segment, *failure);
      session->recoveries().release(segment);
    }
  }
}
