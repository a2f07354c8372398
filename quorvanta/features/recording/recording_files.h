#pragma once
// The files of a recording in the folder "recordings" of the documents folder: the first segment
// named by the milliseconds since the epoch at which the page chose it ("1718000000000.wav"),
// further segments with "-p" and a number from 2 ("1718000000000-p2.wav"), and one marks file for
// the whole recording ("1718000000000.marks.json"). ".m4a" is accepted wherever ".wav" is.

#include "store/unsent_recordings.h"
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <system_error>

// Bytes of one second of the capture plugin's WAV: 16 kHz, mono, 16-bit.
inline constexpr qint64 kWavBytesPerSecond = 32000;

// The recordings folder (not created).
QString recordingsFolder();
// Why a folder could not be made.
enum class FolderProblem {
  TakenByFile,  // a file stands where the folder, or one of its parents, must go
  ReadOnly,     // the place is read-only, or the user may not write there
  NoRoom,       // the disk is full
  Other,        // anything else (a disk that went away, a name the system refuses)
};
struct FolderFailure {
  FolderProblem problem;
  QString path;  // the file in the way (TakenByFile), else the folder; in the system's notation
};
// Creates the folder with its parents when missing; the folder itself, which holds a user's
// meetings, is then the owner's alone (0700 on POSIX systems). None when it exists or was made;
// else what kept it from being made.
std::optional<FolderFailure> makePrivateFolder(const QString& folder);
// The problem that the system's failure to make a folder stands for.
FolderProblem folderProblemOf(const std::error_code& error);
// The first segment of a recording that starts at `msSinceEpoch`, in `folder`.
QString firstSegmentPath(const QString& folder, qint64 msSinceEpoch);
// Segment `number` (2 and up) of the recording that `segmentPath` belongs to.
QString nextSegmentPath(const QString& segmentPath, int number);
// The recording's marks file: its base followed by ".marks.json".
QString marksFileOf(const QString& segmentPath);
// Writes the marks as a JSON list without spaces, whole, readable by the owner only; false when
// it could not be written.
bool writeMarksFile(const QString& path, const QList<int>& marks);
// Whole seconds of audio in the files: each file's size divided by the WAV byte rate.
qint64 capturedSeconds(const QStringList& files);
// The segments of the recording that begins with `firstSegment` whose raw capture tracks are
// still on disk, that is, whose capture was never finished: their WAV paths, in name order.
QStringList segmentsWithUnmixedTracks(const QString& firstSegment);
// Deletes the file when it exists; failures are ignored.
void deleteQuietly(const QString& path);
