#pragma once
// The recordings not sent yet, and the account each was made by.
//
// The account a recording was made by, kept beside the recording's marks in a small file of its
// own ("<base>.account.json": {"user_id": …, "email": …}). A recording that cannot be sent at once
// stays a draft; it is sent only into the account that made it. Recordings from before this file
// existed have none: they belong to whichever account claims them first (the first signed-in
// account that lists them, or the first that sends them).

#include <QString>
#include <QStringList>

#include <optional>

// The folder the recorder leaves its files in.
QString draftsFolder();
// The main files in `folder` (not recursive), newest first; empty when the folder does not exist.
// A main file ends in ".wav" or ".m4a" and is not a "-p" part (case-sensitive). A recording with a
// segment whose raw capture tracks are not mixed yet (the capture plugin is mixing them, or the
// next start will) is not listed until then: it would be sent without that segment.
QStringList pendingDrafts(const QString& folder);
// A segment path cut back to the recording's base: a final "-p" with digits, then ".wav" or
// ".m4a", is removed.
QString recordingBase(const QString& segmentPath);
// Every segment in `folder` whose raw capture tracks are still on disk, whichever recording it
// belongs to: their WAV paths, in name order.
QStringList segmentsWithUnmixedTracksIn(const QString& folder);

struct RecordingOwner {
  QString userId;
  QString email;  // empty while not known
};

// The owner's file of the recording whose main file is `mainFile` (".wav" or ".m4a").
QString ownerFileOf(const QString& mainFile);
// None when the recording has no owner's file, or one that cannot be read or names no account.
std::optional<RecordingOwner> recordingOwner(const QString& mainFile);
// Writes the owner's file, readable by the user only; false when it could not be written.
bool writeRecordingOwner(const QString& mainFile, const RecordingOwner& owner);
// Whether the account `userId` (none: not known) may send the recording: one without an owner
// belongs to whoever is signed in; one with an owner only to that account.
bool mayBeSentBy(const std::optional<RecordingOwner>& owner, const std::optional<QString>& userId);
// The recordings among `mainFiles` that the account `userId` may send.
QStringList recordingsOf(const QStringList& mainFiles, const std::optional<QString>& userId);
// Gives the recordings without an owner to `owner`, and fills in its e-mail where a recording of
// the same account lacks it.
void claimRecordings(const QStringList& mainFiles, const RecordingOwner& owner);
