#pragma once
// What a recording that never stopped (the process was killed, the computer lost power) left
// behind: its segments' raw capture tracks. At start, before the orphaned-recording check reads
// the journal, the capture plugin mixes them into the segments' WAV files, so that the recording
// reads as recoverable and its audio can still be sent.

#include <qcoro/qcorotask.h>

// Whether an interrupted recording left raw tracks to mix: the one in the journal, or tracks in
// the recordings folder that no journal names.
bool interruptedRecordingToRecover();

// Mixes the leftover tracks of the recording in the journal, if any, and every other leftover
// track in the recordings folder; leaves the journal in place.
// Every failure is swallowed: the orphaned-recording check then reports what is on disk.
QCoro::Task<> recoverInterruptedRecording();
