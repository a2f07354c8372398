#pragma once
// What a recording that never stopped (the process was killed, the computer lost power) left
// behind: its segments' raw capture tracks. At start, before the orphaned-recording check reads
// the journal, the capture plugin mixes them into the segments' WAV files, so that the recording
// reads as recoverable and its audio can still be sent.

#include <qcoro/qcorotask.h>

// Whether the recording in the journal left raw tracks to mix.
bool interruptedRecordingToRecover();

// Mixes the leftover tracks of the recording in the journal, if any; leaves the journal in place.
// Every failure is swallowed: the orphaned-recording check then reports what is on disk.
QCoro::Task<> recoverInterruptedRecording();
