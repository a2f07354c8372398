#pragma once
// What a recording that never stopped (the process was killed, the computer lost power) left
// behind: its segments' raw capture tracks. At start, before the orphaned-recording check reads
// the journal, the capture plugin mixes them into the segments' WAV files, so that the recording
// reads as recoverable and its audio can still be sent.

#include <qcoro/qcorotask.h>

#include <QStringList>

#include <memory>

class RecordingSession;

// Whether an interrupted recording left raw tracks to mix: the one in the journal, or tracks in
// the recordings folder that no journal names.
bool interruptedRecordingToRecover();

// Mixes the leftover tracks of the recording in the journal, if any, and every other leftover
// track in the recordings folder; leaves the journal in place. While it runs, `session` (when
// given) lists the segments being mixed among its recoveries, each until its mix has ended, and
// a recording whose mix failed among those that could not be finished, with why; its tracks stay
// for the next start. The orphaned-recording check then reports what is on disk.
QCoro::Task<> recoverInterruptedRecording(std::shared_ptr<RecordingSession> session = {});
// The same for the one recording whose first segment file is `first` (home's "try again").
QCoro::Task<> recoverRecording(std::shared_ptr<RecordingSession> session, QString first);
// The same for the segments (WAV paths) given, in their order.
QCoro::Task<> recoverSegments(std::shared_ptr<RecordingSession> session, QStringList segments);
