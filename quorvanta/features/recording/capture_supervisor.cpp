#include "features/recording/capture_supervisor.h"

#include <QDateTime>
#include <QScopeGuard>

#include <stdexcept>

#include "features/recording_session.h"
#include "platform/meeting_capture.h"
#include "store/recording_journal.h"

struct CaptureSupervisor::StartCall {
  // The page was left, or went: nothing is to start, and what started is stopped again.
  bool calledOff = false;
  std::optional<QString> path;  // the first segment's file, once chosen
  Completer<bool> settled;      // whether capture started, once that is known
};

namespace {

// A start's answer, with the turn it was taken in.
struct StartInTurn {
  CaptureStart answer;
  std::unique_ptr<CaptureTurn> turn;
};

// Starts capture into a recording's first segment in the session's turn with the capture. Not
// bound to the page: a start called off while on its way stops what it began once it answers, and
// only then ends the turn; until then the next page's start waits, or it would be answered as done
// over this recording, and this recording stopped under it.
QCoro::Task<StartInTurn> startInTurn(std::shared_ptr<RecordingSession> session,
                                     std::shared_ptr<MeetingCapture> capture,
                                     std::shared_ptr<CaptureSupervisor::StartCall> call) {
  StartInTurn result{{}, co_await session->takeCaptureTurn()};
  CaptureStart& answer = result.answer;
  bool permitted = false;
  try {
    permitted = co_await capture->hasPermission();
  } catch (const CaptureException&) {
  } catch (const std::runtime_error&) {
    // An answer the capture client could not read: no permission.
  }
  // Leaving before capture was asked to start leaves nothing to start.
  if (permitted && !call->calledOff) {
    const QString folder = recordingsFolder();
    answer.noFolder = makePrivateFolder(folder);
    if (!answer.noFolder) {
      try {
        call->path = firstSegmentPath(folder, QDateTime::currentMSecsSinceEpoch());
        co_await capture->start(*call->path);
        answer.started = co_await capture->isRecording();
      } catch (const CaptureException& e) {
        answer.started = false;
        answer.refusal = e.kind();
      } catch (const std::runtime_error&) {
        // An answer the capture client could not read.
        answer.started = false;
      }
    }
  }
  call->settled.complete(answer.started);
  if (call->calledOff && answer.started) {
    // Nobody will finish this recording, and nothing of it was shown. The turn ends once it is
    // stopped.
    try {
      co_await capture->stop();
    } catch (const CaptureException&) {
    } catch (const std::runtime_error&) {}
    deleteQuietly(*call->path);
  }
  co_return result;
}

// What the stop of a recording's capture answered.
struct Stopped {
  std::optional<QString> path;  // the last segment's WAV
  std::optional<CaptureFailure> failure;
  bool cutShort = false;
  bool mixedInPlace = false;
};

// Stops capture once the start or segment switch in flight has ended (its segment is then among the
// files, and the stop stops what it started), forgets the journal and ends the turn. Not bound to
// the page: capture is stopped, and the next page may start, also when the page goes meanwhile.
// The turn is held until the stop has answered.
QCoro::Task<Stopped> stopInTurn(std::shared_ptr<MeetingCapture> capture,
                                [[maybe_unused]] std::unique_ptr<CaptureTurn> turn,
                                std::optional<Completer<bool>> start, std::optional<Completer<bool>> change) {
  if (start) co_await *start;
  if (change) co_await *change;
  Stopped stopped;
  try {
    stopped.path = co_await capture->stop();
    stopped.failure = capture->stopFailure();
    if (stopped.path) {
      stopped.cutShort = co_await capture->wasCutShort();
      stopped.mixedInPlace = co_await capture->wasMixedInPlace();
    }
  } catch (const CaptureException&) {
  } catch (const std::runtime_error&) {
    // An answer the capture client could not read: nothing more is known of the recording.
  }
  clearRecordingJournal();
  co_return stopped;
}

}  // namespace

CaptureSupervisor::CaptureSupervisor(std::shared_ptr<RecordingSession> session, QObject* parent)
    : QObject(parent), _session(std::move(session)), _capture(MeetingCapture::create()) {}

CaptureSupervisor::~CaptureSupervisor() {
  // The page has gone: a start on its way stops what it begins.
  if (_startCall) _startCall->calledOff = true;
}

void CaptureSupervisor::callOff() {
  _ending = true;
  if (_startCall) _startCall->calledOff = true;
}

std::optional<QString> CaptureSupervisor::segmentPath() const {
  if (!_segmentPath && _startCall) return _startCall->path;
  return _segmentPath;
}

std::optional<QString> CaptureSupervisor::marksFile() const {
  if (!_segmentPath) return std::nullopt;
  return marksFileOf(*_segmentPath);
}

std::optional<QString> CaptureSupervisor::ownerFile() const {
  if (!_segmentPath) return std::nullopt;
  // Kept beside the first segment, which the recording is listed by.
  return ownerFileOf(recordingBase(*_segmentPath) + QStringLiteral(".wav"));
}

BoundTask<std::optional<CaptureStart>> CaptureSupervisor::start() {
  const std::shared_ptr<StartCall> call = _startCall = std::make_shared<StartCall>();
  StartInTurn result = co_await startInTurn(_session, _capture, call);
  _segmentPath = call->path;
  if (call->calledOff) co_return std::nullopt;
  _startCall.reset();
  // A start that failed left nothing running: its turn has ended with it.
  if (!result.answer.started) co_return result.answer;
  _turn = std::move(result.turn);
  _writeFailureSubscription = _capture->writeFailures([this](const QString&) { emit writeFailed(); });
  co_return result.answer;
}

void CaptureSupervisor::listenToLevels() {
  _levelSubscription = _capture->levels([this](double value) { emit level(value); });
}

void CaptureSupervisor::stopListeningToLevels() {
  if (_levelSubscription) _levelSubscription->cancel();
  _levelSubscription.reset();
}

auto CaptureSupervisor::_beginSwitch() {
  return qScopeGuard([settled = _switchSettled.emplace()] { settled.complete(true); });
}

BoundTask<bool> CaptureSupervisor::_fileGrowing() {
  if (!_segmentPath) co_return false;
  const std::shared_ptr<MeetingCapture> capture = _capture;  // may answer after this has gone
  co_return co_await capture->isRecording();
}

BoundTask<bool> CaptureSupervisor::_startNewSegment() {
  if (!_segmentPath || _ending) co_return false;
  const std::shared_ptr<MeetingCapture> capture = _capture;  // may answer after this has gone
  try {
    co_await capture->stop();
  } catch (const CaptureException&) {
  } catch (const std::runtime_error&) {}
  const QString stopped = *_segmentPath;
  ++_segmentNumber;
  const QString next = nextSegmentPath(stopped, _segmentNumber);
  bool started = false;
  try {
    co_await capture->start(next);
    started = co_await capture->isRecording();
  } catch (const CaptureException&) { started = false; } catch (const std::runtime_error&) {
    started = false;
  }
  if (!started) co_return false;
  if (!_earlierSegments.contains(stopped)) _earlierSegments.append(stopped);
  _segmentPath = next;
  markRecordingSegment(_earlierSegments.size() + 1);
  co_return true;
}

BoundTask<> CaptureSupervisor::ensureCapturing() {
  if (switching()) co_return;
  const auto settled = _beginSwitch();
  if (co_await _fileGrowing()) co_return;
  const bool continued = co_await _startNewSegment();
  if (!continued && !_ending) emit captureLost();
}

BoundTask<> CaptureSupervisor::resumeVerified() {
  if (switching()) co_return;
  const std::shared_ptr<MeetingCapture> capture = _capture;  // may answer after this has gone
  const auto settled = _beginSwitch();
  try {
    co_await capture->resume();
  } catch (const UnsupportedCaptureOperation&) {
    // Capture cannot be paused and resumed on this platform.
  } catch (const CaptureException&) {
  } catch (const std::runtime_error&) {}
  bool ok = co_await _fileGrowing();
  if (!ok) ok = co_await _startNewSegment();
  if (_ending) co_return;
  if (ok)
    emit resumed();
  else
    emit notResumed();
}

BoundTask<EndedCapture> CaptureSupervisor::end() {
  _ending = true;
  std::optional<Completer<bool>> start;
  if (_startCall) start = _startCall->settled;
  const Stopped stopped = co_await stopInTurn(_capture, std::move(_turn), start, _switchSettled);
  EndedCapture ended;
  ended.stopped = stopped.path.has_value();
  ended.failure = stopped.failure;
  ended.cutShort = stopped.cutShort;
  ended.mixedInPlace = stopped.mixedInPlace;
  ended.segments = _currentSegments(stopped.path);
  ended.marksFile = marksFile();
  ended.ownerFile = ownerFile();
  // A stop that could not write the WAV leaves the segment's tracks: the next start mixes them.
  if (!stopped.path && _segmentPath)
    ended.unmixed = segmentsWithUnmixedTracks(*_segmentPath).contains(*_segmentPath);
  co_return ended;
}

QStringList CaptureSupervisor::_currentSegments(const std::optional<QString>& stopped) const {
  QStringList segments = _earlierSegments;
  const std::optional<QString> current = stopped ? stopped : _segmentPath;
  if (current && !segments.contains(*current)) segments.append(*current);
  return segments;
}
