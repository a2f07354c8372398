#pragma once
// The recordings not sent yet, and the account each was made by.
//
// The account a recording was made by, kept beside the recording's marks in a small file of its
// own ("<base>.account.json": {"user_id": …, "email": …, "anonymous": true, "title": …,
// "template": …}; every key but "user_id" may be missing, and keys this version does not know are
// kept). A recording that cannot be sent at once stays a draft; it is sent only into the account
// that made it. One made under the device's anonymous identity goes with the account that next
// signs in on this computer, as the service moves that identity's meetings into it. Recordings from
// before this file existed have none: they belong to whichever account claims them first (the
// first signed-in account that lists them, or the first that sends them). A recording started here
// is noted in the preferences (`recording_owners_due`) before its file is written, until it is: one
// left without the file (its write failed, or the program ended first) has an owner that cannot be
// told, as has one whose file cannot be read, and goes nowhere without the user's say. The file
// also keeps the name and the minutes template chosen while recording, written as they are chosen,
// which the draft's row shows and its upload sends. It goes with its recording: it is never written
// for a recording that is gone, and one left without its recording is removed when the drafts are
// listed.

#include <QString>
#include <QStringList>

#include <optional>

// The folder the recorder leaves its files in.
QString draftsFolder();
// The main files in `folder` (not recursive), newest first; empty when the folder does not exist.
// A main file ends in ".wav" or ".m4a" and is not a "-p" part (case-sensitive). A recording with a
// segment whose raw capture tracks are not mixed yet (the capture plugin is mixing them, or the
// next start will) is not listed until then: it would be sent without that segment. (Home lists
// one whose mix failed at a start as not finished yet.) Nor is one the service has confirmed whose
// files could not be deleted (sent_recordings.h).
QStringList pendingDrafts(const QString& folder);
// A segment path cut back to the recording's base: a final "-p" with digits, then ".wav" or
// ".m4a", is removed.
QString recordingBase(const QString& segmentPath);
// Every segment in `folder` whose raw capture tracks are still on disk, whichever recording it
// belongs to: their WAV paths, in name order.
QStringList segmentsWithUnmixedTracksIn(const QString& folder);
// Why the raw tracks a run left behind could not be mixed into their recording's WAV at a start.
// The tracks stay, and the next start tries again.
enum class UnfinishedWhy {
  NoRoom,       // the disk has no room for the WAV
  CannotWrite,  // the WAV could not be written there (a read-only folder, a file held by another program)
  Damaged,      // a mix into the tracks' own space was cut short, and what it left cannot be trusted
  Other,        // anything else (the capture plugin failed or did not answer)
};

// The further segments of a recording (base "-p" N, ".wav" or ".m4a"), by N ascending.
QStringList recordingParts(const QString& mainFile);
// Every file of a recording: the main file first, its parts, then the files kept beside it (marks,
// refusal, owner), whether or not they exist.
QStringList recordingFiles(const QString& mainFile);
// Deletes every file of the recording, the main file first (once it is gone the recording is no
// longer listed); false when the main file stays.
bool deleteRecordingFiles(const QString& mainFile);
// Moves the recording's audio (the main file and its parts) into `folder`, each under its own name
// or, where that name is taken there, the name with " (2)", " (3)", … before its extension, and
// deletes the files kept beside it. All or nothing: when one file cannot be moved, the ones moved
// already come back and false is answered. The moved paths, main file first, go to `moved`.
bool moveRecordingTo(const QString& mainFile, const QString& folder, QStringList* moved = nullptr);

struct RecordingOwner {
  QString userId;  // empty while not known
  QString email;   // empty while not known
  // Made under the device's anonymous identity: it goes with the account that next signs in here.
  bool anonymous = false;
  // The name typed and the minutes template chosen while recording; empty when none.
  QString title{};
  QString templateName{};

  // Whether the record says which identity made the recording.
  bool namesIdentity() const { return !userId.isEmpty() || anonymous; }
};

// What the owner's file of a recording says.
struct OwnerRecord {
  enum class State {
    Missing,     // no owner's file (a recording from before they existed)
    Unreadable,  // a file that cannot be opened or read as one (empty, cut short, not JSON), or none
                 // where one was due (expectRecordingOwner)
    Read,
  };
  State state = State::Missing;
  RecordingOwner owner;  // read: what it holds
};

// How the stores that remember recordings name one: its main file's absolute, clean path.
QString recordingKey(const QString& mainFile);
// The owner's file of the recording whose main file is `mainFile` (".wav" or ".m4a").
QString ownerFileOf(const QString& mainFile);
OwnerRecord readOwnerRecord(const QString& mainFile);
// The owner, when the recording's owner's file was read and names the identity that made it;
// none otherwise.
std::optional<RecordingOwner> recordingOwner(const QString& mainFile);
// Writes the owner's file, readable by the user only, keeping the keys of a readable file that
// this version does not write; false when it could not be written, or when the recording is gone
// (neither its main file nor, while it records, its raw tracks are there). Once written, it is no
// longer due.
bool writeRecordingOwner(const QString& mainFile, const RecordingOwner& owner);
// Notes that the recording whose main file is `mainFile`, which starts now, is to have an owner's
// file: until one is written, its owner reads as one that cannot be told. False when the note could
// not be saved.
bool expectRecordingOwner(const QString& mainFile);

// The identity that would send a recording now.
struct RecordingSender {
  std::optional<QString> userId;  // none while not known
  bool anonymous = false;         // the device's anonymous identity (not an account signed in)
};

// What a recording's owner's file lets the sender do with it.
enum class SendRight {
  Send,  // its own, one made under this device's anonymous identity while that sends, or one
         // whose record names nobody (it becomes the sender's)
  Wait,  // another account's: it waits until that account signs in again
  Ask,   // the record cannot be read: it is sent only when the user says so
};
SendRight sendRight(const OwnerRecord& record, const RecordingSender& sender);
// Whether the account `userId` (none: not known) may send the recording: one without an owner
// belongs to whoever is signed in; one with an owner only to that account.
bool mayBeSentBy(const std::optional<RecordingOwner>& owner, const std::optional<QString>& userId);
// The recordings among `mainFiles` that `sender` may send without asking.
QStringList recordingsOf(const QStringList& mainFiles, const RecordingSender& sender);
QStringList recordingsOf(const QStringList& mainFiles, const std::optional<QString>& userId);
// Gives the recordings whose record names nobody (none, or one that names no identity) to `owner`,
// keeping the name and template they hold where `owner` brings none, and fills in its e-mail where
// a recording of the same account lacks it. An `owner` that names no identity only gives a
// recording without a record its name and template. An unreadable record is left to the user, and
// nothing is written for a recording that is gone.
void claimRecordings(const QStringList& mainFiles, const RecordingOwner& owner);
// An account signed in on this computer: every recording in `folder` made under the device's
// anonymous identity (marked so, or made by `anonymousId`, the anonymous identity that signed in)
// goes with it, keeping its name and template. Answers how many did.
int handRecordingsTo(const QString& folder, const RecordingOwner& account, const std::optional<QString>& anonymousId);
// Removes the owner's files in `folder` whose recording is gone (no file of that recording is left
// beside them but its marks or its refusal), and forgets the owners due of recordings gone from it.
void removeStrayOwnerRecords(const QString& folder);
