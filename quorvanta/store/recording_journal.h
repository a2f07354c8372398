#pragma once
// The journal of the recording in progress (preference `live_recording`): written while a
// recording runs, removed when it ends cleanly, and found at the next start when it did not.

#include <QDateTime>
#include <QString>

#include <optional>

// A recording that did not stop cleanly, as found at the next start.
struct OrphanedRecording {
  QDateTime startedAt;
  int segments = 1;
  bool recoverable = false;  // the first segment file exists and is not empty
  // Seconds from the start to now, to the millisecond.
  double recordedSec() const;
};

// Starts a new entry for the first segment file `path`; false when the preferences could not be
// saved (the entry would then be gone after a crash).
bool markRecordingStarted(const QString& path, std::optional<QDateTime> startedAt = std::nullopt);
// Records the number of segments begun so far; does nothing without an entry.
void markRecordingSegment(int count);
void clearRecordingJournal();
// The first segment file of the recording in the journal, without taking the entry; none when
// there is no readable entry.
std::optional<QString> journalRecordingPath();
// Takes (and removes) the entry of an interrupted recording; none when there is none or it is
// unreadable.
std::optional<OrphanedRecording> takeOrphanedRecording();
