#pragma once
// Keeps one recording's capture going for its page: starts it in the session's turn with the
// capture, checks it when the application is active again (a capture that stopped behind the
// page's back goes on in a new segment), resumes a paused one, and stops it at the end. It owns
// the recording's segments and its turn, and tells the page by signals.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "core/async.h"
#include "core/bound_task.h"
#include "features/recording/recording_files.h"
#include "platform/kestrune.h"

class CaptureSubscription;
class CaptureTurn;
class MeetingCapture;
class RecordingSession;

// How a start of capture answered.
struct CaptureStart {
  bool started = false;
  std::optional<CaptureFailure> refusal;  // what the capture failed of
  std::optional<FolderFailure> noFolder;  // the recordings folder could not be made
};

// What ending the capture leaves: the segment files of the recording, its marks and owner's
// files, whether the capture lost its end to a failed write, whether the disk had no room for the
// last segment's WAV beside its tracks (it was written into their space), and whether that
// segment's tracks are still on disk unmixed (its WAV could not be written), with what the stop
// failed of.
struct EndedCapture {
  QStringList segments;
  std::optional<QString> marksFile;
  std::optional<QString> ownerFile;
  bool stopped = false;  // the stop answered with the last segment's WAV
  bool cutShort = false;
  bool mixedInPlace = false;
  bool unmixed = false;
  std::optional<CaptureFailure> failure;  // none: the stop succeeded, or its answer could not be read
};

class CaptureSupervisor : public QObject {
  Q_OBJECT
 public:
  CaptureSupervisor(std::shared_ptr<RecordingSession> session, QObject* parent);
  ~CaptureSupervisor() override;

  // Starts capture into the recording's first segment, once this page's turn has come; none when
  // the start was called off meanwhile (what it began is then stopped again).
  BoundTask<std::optional<CaptureStart>> start();
  // Nothing is to be started any more: a start on its way stops what it begins.
  void callOff();
  // Checks that capture still runs; one that stopped goes on in a new segment, or is lost.
  BoundTask<> ensureCapturing();
  // Resumes a paused capture and checks it as ensureCapturing does.
  BoundTask<> resumeVerified();
  // Lets a start or segment switch in flight end, stops capture in its turn and forgets the
  // journal.
  BoundTask<EndedCapture> end();

  void listenToLevels();
  void stopListeningToLevels();

  // The segment being written (also while its start is on its way), and the ones before it.
  std::optional<QString> segmentPath() const;
  QStringList earlierSegments() const { return _earlierSegments; }
  // A capture check or segment switch is running.
  bool switching() const { return _switchSettled && !_switchSettled->isCompleted(); }
  std::optional<QString> marksFile() const;
  // The file that names the account the recording belongs to.
  std::optional<QString> ownerFile() const;

  // A start on its way, shared with it (capture_supervisor.cpp).
  struct StartCall;

 signals:
  void level(double value);
  // The capture reported that the recording could not be written (a full disk).
  void writeFailed();
  // Capture had stopped and no new segment could be started: the recording is paused.
  void captureLost();
  // A paused capture runs again, or could not be made to.
  void resumed();
  void notResumed();

 private:
  // Marks a capture check or segment switch as running until the guard it answers goes; whoever
  // waits for it then goes on, also when this supervisor has gone meanwhile.
  auto _beginSwitch();
  BoundTask<bool> _fileGrowing();
  BoundTask<bool> _startNewSegment();
  QStringList _currentSegments(const std::optional<QString>& stopped) const;

  const std::shared_ptr<RecordingSession> _session;
  // Shared with the calls on their way, which may answer after this supervisor has gone.
  const std::shared_ptr<MeetingCapture> _capture;
  std::shared_ptr<StartCall> _startCall;  // while a start is on its way
  // The page's turn with the capture, from its confirmed start until its stop has answered (a
  // start that was not confirmed ends the turn itself).
  std::unique_ptr<CaptureTurn> _turn;
  // Completed when the capture check or segment switch last begun ends.
  std::optional<Completer<bool>> _switchSettled;
  std::unique_ptr<CaptureSubscription> _levelSubscription;
  std::unique_ptr<CaptureSubscription> _writeFailureSubscription;
  std::optional<QString> _segmentPath;
  QStringList _earlierSegments;
  int _segmentNumber = 1;
  // The recording ends (or was left before capture): no segment is started any more.
  bool _ending = false;
};
