#pragma once
// The journal of the recording in progress (preference `live_recording`): written while a
// recording runs, removed when it ends cleanly, and found at the next start when it did not.

#include <QDateTime>
#include <QString>

#include <optional>

// A recording that did not stop cleanly, as found at the next start.
struct OrphanedRecording {
  QString path;  // its first segment file
  QDateTime startedAt;
  int segments = 1;
  // Its first segment's WAV is there and complete (recordingRecoverable): it can be kept and sent.
  bool recoverable = false;
  // Seconds from the start to now, to the millisecond.
  double recordedSec() const;
};

// Whether the WAV file at `path` holds a whole recording: a RIFF/WAVE file whose header's sizes
// agree with the file's, with samples in it, and with none of what the capture plugin leaves
// beside a WAV it has not finished: the raw tracks ("<base>.system.pcm", "<base>.mic.pcm") or the
// record of a mixdown into the tracks' own space ("<base>.mixing"). Any other file is not.
bool recordingAudioComplete(const QString& path);
// Whether the recording whose first segment file is `first` kept audio to send: that segment is
// complete. A recording interrupted after a segment switch is, whatever became of its last segment
// (a kill just after the switch leaves that one's tracks empty); its kept segments are a draft.
bool recordingRecoverable(const QString& first);

// Starts a new entry for the first segment file `path`; false when the preferences could not be
// saved (the entry would then be gone after a crash).
bool markRecordingStarted(const QString& path, std::optional<QDateTime> startedAt = std::nullopt);
// Records the number of segments begun so far; does nothing without an entry.
void markRecordingSegment(int count);
void clearRecordingJournal();
// The first segment file of the recording in the journal, without taking the entry; none when
// there is no readable entry.
std::optional<QString> journalRecordingPath();
// Takes the entry of an interrupted recording out of the journal and answers the oldest one whose
// report has not gone out; none when there is none (unreadable entries are dropped). Entries wait
// for their report in a list of their own (preference `orphaned_recording`, where a new
// recording's journal does not replace them; a single entry as an older version kept it is read
// too) until markOrphanReported(): a start that ends before a report went out finds the entry
// again at the next take, and an interrupted recording made meanwhile waits behind it.
std::optional<OrphanedRecording> takeOrphanedRecording();
// The entry taken last has been reported: it is not taken again, and the next take answers the
// one after it.
void markOrphanReported();
