/*
 * Finds, moves and deletes the recordings of a folder and keeps beside them small JSON files that
 * say whose they are. A recording is known by its main file, and the names of its parts, raw
 * tracks and side files are derived from that name. A preference lists the recordings whose
 * owner's file is still due: it is filled before the file is written and cleared afterwards, so a
 * lost owner can be told from one that was never recorded. Reading a record gives one of three
 * states, and sendRight() turns that state and the sender into the decision the lists of sendable
 * recordings rest on.
 */
#include "store/unsent_recordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <functional>

#include "store/folders.h"
#include "store/sent_recordings.h"
#include "store/pref_keys.h"

namespace {

// A larger file is not parsed. Because it exists, readOwnerRecord() answers Unreadable for it, not
// Missing.
constexpr qint64 kMaxOwnerFile = 64 * 1024;

const QLatin1String kOwnerSuffix(".account.json");

// Matches the later segments of a recording: "call-p2.wav" is a part, "call.wav" and "call-px.wav"
// are not.
const QRegularExpression& partName() {
  static const QRegularExpression re(QStringLiteral("-p\\d+\\.(m4a|wav)$"));
  return re;
}

bool isMainFile(const QString& name) {
  return (name.endsWith(QLatin1String(".wav")) || name.endsWith(QLatin1String(".m4a"))) &&
         !partName().match(name).hasMatch();
}

// The main file without its extension.
QString baseOf(const QString& mainFile) { return mainFile.left(mainFile.size() - 4); }

// The files kept beside a recording's audio: its marks, the service's refusal and its owner.
QStringList sideFilesOf(const QString& mainFile) {
  const QString base = baseOf(mainFile);
  return {base + QStringLiteral(".marks.json"), base + QStringLiteral(".refused"), ownerFileOf(mainFile)};
}

// The JSON object of a readable owner's file; none when it is missing or cannot be read as one.
std::optional<QJsonObject> ownerJson(const QString& mainFile, bool* exists = nullptr) {
  QFile file(ownerFileOf(mainFile));
  // Set before the file is opened, so that a file that is there but cannot be read differs from
  // none at all.
  if (exists) *exists = file.exists();
  if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxOwnerFile) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

// An empty value removes the key, so a value from an earlier write does not outlive the owner it
// belonged to.
void setOrRemove(QJsonObject& json, const QString& key, const QString& value) {
  if (value.isEmpty())
    json.remove(key);
  else
    json.insert(key, value);
}

bool ownerDue(const QString& mainFile) { return prefs::recordingOwnersDue.get().contains(recordingKey(mainFile)); }

// The recording's owner's file was written, or the recording left the drafts: nothing is due.
void forgetOwnerDue(const QString& mainFile) {
  QStringList due = prefs::recordingOwnersDue.get();
  // Most often there is nothing to forget, and then the preferences are neither rewritten nor
  // synced.
  if (due.removeAll(recordingKey(mainFile)) == 0) return;
  if (due.isEmpty())
    prefs::recordingOwnersDue.remove();
  else
    prefs::recordingOwnersDue.set(due);
  Prefs::sync();
}

// Whether anything of the recording is left to send: its main file, or the raw tracks it is made of
// while it records (or until the tracks a crash left are mixed).
bool recordingThere(const QString& mainFile) {
  const QString base = baseOf(mainFile);
  return QFileInfo::exists(mainFile) || QFileInfo::exists(base + QStringLiteral(".system.pcm")) ||
         QFileInfo::exists(base + QStringLiteral(".mic.pcm"));
}

// A free name for `name` in `dir`: the name itself, or with " (2)", " (3)", … before its extension.
QString freeNameIn(const QDir& dir, const QString& name) {
  // With "call.wav" taken the answer is "call (2).wav", and with that taken too, "call (3).wav".
  // The stem runs to the last dot, so "a.b.wav" becomes "a.b (2).wav".
  if (!QFileInfo::exists(dir.filePath(name))) return dir.filePath(name);
  const QFileInfo info(name);
  const QString stem = info.completeBaseName();
  const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
  for (int n = 2;; ++n) {
    const QString candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(suffix));
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}

}  // namespace

QString draftsFolder() { return QDir(documentsDir()).filePath(QStringLiteral("recordings")); }

QStringList pendingDrafts(const QString& folder) {
  QDir dir(folder);
  if (!dir.exists()) return {};
  QSet<QString> unfinished;
  // One unmixed segment holds back the whole recording: "call-p2.mic.pcm" gives the segment
  // "call-p2.wav" and the base "call", so "call.wav" is not listed yet.
  for (const QString& segment : segmentsWithUnmixedTracksIn(folder)) unfinished.insert(recordingBase(segment));
  // These paths are absolute and clean, which is why each entry's path is brought to that form
  // before it is compared.
  const QStringList sent = sentRecordings();
  QStringList mains;
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
    const QString path = dir.filePath(entry.fileName());
    if (isMainFile(entry.fileName()) && !unfinished.contains(recordingBase(path)) &&
        !sent.contains(QDir::cleanPath(entry.absoluteFilePath())))
      mains << path;
  }
  // Descending by path, compared as plain text.
  std::sort(mains.begin(), mains.end(), std::greater<>());
  return mains;
}

// Gives the segments of one recording the same base: "/r/call.wav" and "/r/call-p3.wav" both
// become "/r/call". A path with another ending comes back unchanged.
QString recordingBase(const QString& segmentPath) {
  static const QRegularExpression ending(QStringLiteral("(-p\\d+)?\\.(?:m4a|wav)$"));
  QString base = segmentPath;
  const auto match = ending.match(base);
  if (match.hasMatch()) base.remove(match.capturedStart(), match.capturedLength());
  return base;
}

QStringList segmentsWithUnmixedTracksIn(const QString& folder) {
  static const QRegularExpression track(QStringLiteral("^(.+)\\.(?:system|mic)\\.pcm$"));
  QStringList segments;
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
    const auto match = track.match(name);
    if (!match.hasMatch()) continue;
    // The name of the WAV the tracks belong to; that file need not exist yet. The system and the
    // mic track of a segment give the same name, hence the check for duplicates below.
    const QString segment = dir.filePath(match.captured(1) + QStringLiteral(".wav"));
    if (!segments.contains(segment)) segments.append(segment);
  }
  return segments;
}

QStringList recordingParts(const QString& mainFile) {
  const QFileInfo main(mainFile);
  const QString base = QFileInfo(baseOf(mainFile)).fileName();
  // The base is escaped because a file name may hold characters with a meaning in a pattern, such
  // as the brackets of "call (2)".
  const QRegularExpression part(QStringLiteral("^") + QRegularExpression::escape(base) +
                                QStringLiteral("-p(\\d+)\\.(m4a|wav)$"));
  QList<std::pair<qint64, QString>> found;
  for (const QString& name : main.dir().entryList(QDir::Files | QDir::Hidden)) {
    const auto match = part.match(name);
    if (!match.hasMatch()) continue;
    bool ok = false;
    const qint64 n = match.captured(1).toLongLong(&ok);
    // A number too large for 64 bits counts as 0: the part comes first but is not left out.
    found.append({ok ? n : 0, main.dir().filePath(name)});
  }
  // Sorted by number, not by name, so "-p10" follows "-p2". Parts with the same number, such as
  // "-p2.m4a" and "-p2.wav", keep the order of the folder listing.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  QStringList parts;
  for (const auto& [n, path] : found) parts << path;
  return parts;
}

QStringList recordingFiles(const QString& mainFile) {
  return QStringList{mainFile} + recordingParts(mainFile) + sideFilesOf(mainFile);
}

bool deleteRecordingFiles(const QString& mainFile) {
  const QStringList files = recordingFiles(mainFile);
  // The main file goes first: while it cannot be deleted, the parts and side files stay untouched
  // and the recording remains whole. A main file that is already gone is no failure, so what is
  // left beside it is still cleared away. The answer speaks of the main file alone.
  if (!QFile::remove(mainFile) && QFile::exists(mainFile)) return false;
  for (const QString& file : files.mid(1)) QFile::remove(file);
  forgetOwnerDue(mainFile);
  return true;
}

bool moveRecordingTo(const QString& mainFile, const QString& folder, QStringList* moved) {
  const QDir target(folder);
  if (folder.isEmpty() || !target.exists() || !QFileInfo::exists(mainFile)) return false;
  // Gathered before the first rename, with the main file at the front, so `moved` lists it first
  // and the parts after it in order.
  const QStringList audio = QStringList{mainFile} + recordingParts(mainFile);
  QList<std::pair<QString, QString>> done;  // from, to
  for (const QString& from : audio) {
    // Each file gets a free name for itself: a part can keep its name while the main file becomes
    // "call (2).wav".
    const QString to = freeNameIn(target, QFileInfo(from).fileName());
    // Across file systems a rename copies, and leaves nothing behind when the copy fails.
    if (!QFile::rename(from, to)) {
      // The files moved so far are renamed back, and the side files have not been touched yet, so
      // the recording stays a draft.
      for (const auto& [back, there] : done) QFile::rename(there, back);
      return false;
    }
    done.append({from, to});
  }
  // The side files are not moved along. They are removed only once all the audio has arrived,
  // since until then the move can still be undone.
  for (const QString& side : sideFilesOf(mainFile)) QFile::remove(side);
  forgetOwnerDue(mainFile);
  if (moved) {
    // Changed only on success; after a failed move the caller's list is as it was.
    moved->clear();
    for (const auto& [from, to] : done) moved->append(to);
  }
  return true;
}

// The form in which paths are kept in the preferences and compared. It makes the path absolute and
// removes "." and ".." without resolving symbolic links, so it also works for a main file that
// does not exist yet, as while its raw tracks are being recorded.
QString recordingKey(const QString& mainFile) { return QDir::cleanPath(QFileInfo(mainFile).absoluteFilePath()); }

QString ownerFileOf(const QString& mainFile) { return baseOf(mainFile) + kOwnerSuffix; }

OwnerRecord readOwnerRecord(const QString& mainFile) {
  bool exists = false;
  const std::optional<QJsonObject> json = ownerJson(mainFile, &exists);
  // Without a file, a recording started here while the owner was due has an owner that cannot be
  // told; one from before these files has none.
  if (!json)
    return OwnerRecord{exists || ownerDue(mainFile) ? OwnerRecord::State::Unreadable : OwnerRecord::State::Missing, {}};
  // A missing key or a null reads as empty text, but a value of another type spoils the whole
  // record: {"user_id": 42} ends as Unreadable, {"user_id": null} as an empty id.
  const auto text = [&](const char* key, bool* wrong) {
    const QJsonValue value = json->value(QLatin1String(key));
    if (!value.isUndefined() && !value.isNull() && !value.isString()) *wrong = true;
    return value.toString();
  };
  bool wrong = false;
  RecordingOwner owner;
  owner.userId = text("user_id", &wrong);
  owner.email = text("email", &wrong);
  owner.title = text("title", &wrong);
  owner.templateName = text("template", &wrong);
  owner.anonymous = json->value(QStringLiteral("anonymous")).toBool(false);
  // An account that cannot be told (an id that is no text) is no account to send into.
  if (wrong) return OwnerRecord{OwnerRecord::State::Unreadable, {}};
  return OwnerRecord{OwnerRecord::State::Read, owner};
}

// None stands for three cases here: no record, an unreadable one, and one that names no identity.
// A caller that must tell them apart needs readOwnerRecord().
std::optional<RecordingOwner> recordingOwner(const QString& mainFile) {
  const OwnerRecord record = readOwnerRecord(mainFile);
  if (record.state != OwnerRecord::State::Read || !record.owner.namesIdentity()) return std::nullopt;
  return record.owner;
}

bool writeRecordingOwner(const QString& mainFile, const RecordingOwner& owner) {
  // The record goes with its recording: none for a recording that was sent or deleted meanwhile.
  // A recording that runs is its raw tracks until it stops.
  if (!recordingThere(mainFile)) return false;
  // Starts from the stored object, so keys that are not set here survive the rewrite. A file that
  // cannot be read gives an empty object and is replaced.
  QJsonObject json = ownerJson(mainFile).value_or(QJsonObject());
  setOrRemove(json, QStringLiteral("user_id"), owner.userId);
  setOrRemove(json, QStringLiteral("email"), owner.email);
  setOrRemove(json, QStringLiteral("title"), owner.title);
  setOrRemove(json, QStringLiteral("template"), owner.templateName);
  if (owner.anonymous)
    json.insert(QStringLiteral("anonymous"), true);
  else
    json.remove(QStringLiteral("anonymous"));
  QSaveFile file(ownerFileOf(mainFile));
  if (!file.open(QIODevice::WriteOnly)) return false;
  // Set while the file is still empty, so the account's data is not written under wider
  // permissions.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
  if (!file.commit()) return false;
  // Only after the commit: when the write fails, the note stays, and a recording without an
  // owner's file still reads as Unreadable, not as one that belongs to nobody.
  forgetOwnerDue(mainFile);
  return true;
}

// To be called before the owner's file is written. Should the program end in between,
// readOwnerRecord() finds the note and answers Unreadable, so sendRight() says Ask where a
// recording without a note would simply be sent. A repeated call does not add a second note.
bool expectRecordingOwner(const QString& mainFile) {
  QStringList due = prefs::recordingOwnersDue.get();
  if (!due.contains(recordingKey(mainFile))) due.append(recordingKey(mainFile));
  prefs::recordingOwnersDue.set(due);
  return Prefs::sync();
}

SendRight sendRight(const OwnerRecord& record, const RecordingSender& sender) {
  switch (record.state) {
    case OwnerRecord::State::Missing: return SendRight::Send;
    case OwnerRecord::State::Unreadable: return SendRight::Ask;
    case OwnerRecord::State::Read: break;
  }
  const RecordingOwner& owner = record.owner;
  if (!owner.namesIdentity()) return SendRight::Send;
  // The check for an empty id keeps an owner without one from matching a sender whose id is empty.
  // The email is not compared at all.
  if (!owner.userId.isEmpty() && sender.userId && owner.userId == *sender.userId) return SendRight::Send;
  // Every anonymous identity of this computer stands for the account that signs in next.
  if (owner.anonymous && sender.anonymous) return SendRight::Send;
  // The owner is known and is somebody else: a recording of user "a" waits while "b" is signed in,
  // or while nobody is.
  return SendRight::Wait;
}

// Compares ids only: a recording without an owner may be sent by anyone, an owned one not without
// a user id. Unlike sendRight(), it does not look at the anonymous flags.
bool mayBeSentBy(const std::optional<RecordingOwner>& owner, const std::optional<QString>& userId) {
  return !owner || (userId && owner->userId == *userId);
}

// Recordings that answer Ask are left out just like those that answer Wait; the order of the list
// is kept.
QStringList recordingsOf(const QStringList& mainFiles, const RecordingSender& sender) {
  QStringList mine;
  for (const QString& file : mainFiles)
    if (sendRight(readOwnerRecord(file), sender) == SendRight::Send) mine << file;
  return mine;
}

QStringList recordingsOf(const QStringList& mainFiles, const std::optional<QString>& userId) {
  // With the anonymous flag off, a recording of an anonymous identity is matched by its user id
  // alone.
  return recordingsOf(mainFiles, RecordingSender{userId, false});
}

void claimRecordings(const QStringList& mainFiles, const RecordingOwner& owner) {
  // Nobody to give them to, and nothing to keep with them.
  if (!owner.namesIdentity() && owner.title.isEmpty() && owner.templateName.isEmpty()) return;
  for (const QString& file : mainFiles) {
    const OwnerRecord record = readOwnerRecord(file);
    // Its owner may be somebody else, so it is neither given away nor overwritten.
    if (record.state == OwnerRecord::State::Unreadable) continue;
    const RecordingOwner& known = record.owner;
    if (!known.namesIdentity()) {
      // An owner that names nobody brings only a title or template, and those are written just
      // where there is no record yet. A second such call finds the record and leaves it alone.
      if (!owner.namesIdentity() && record.state == OwnerRecord::State::Read) continue;
      RecordingOwner claimed = owner;
      // What the caller gives wins, and the stored value fills the gaps: with no title given, a
      // stored "Standup" stays.
      if (claimed.title.isEmpty()) claimed.title = known.title;
      if (claimed.templateName.isEmpty()) claimed.templateName = known.templateName;
      writeRecordingOwner(file, claimed);
    } else if (known.userId == owner.userId && !owner.userId.isEmpty() && known.email.isEmpty() &&
               !owner.email.isEmpty()) {
      // The same account, known so far without its email: that alone is added. A recording of
      // another account reaches neither branch and stays as it is.
      RecordingOwner filled = known;
      filled.email = owner.email;
      writeRecordingOwner(file, filled);
    }
  }
}

int handRecordingsTo(const QString& folder, const RecordingOwner& account, const std::optional<QString>& anonymousId) {
  const QDir dir(folder);
  int handed = 0;
  const QStringList unmixed = segmentsWithUnmixedTracksIn(folder);
  // Walks the owner's files, not the audio, so a recording without a record is not handed over.
  for (const QString& name : dir.entryList({QStringLiteral("*") + kOwnerSuffix}, QDir::Files | QDir::Hidden)) {
    const QString base = dir.filePath(name.left(name.size() - kOwnerSuffix.size()));
    QString main;
    for (const char* ending : {".wav", ".m4a"})
      if (QFileInfo::exists(base + QLatin1String(ending))) main = base + QLatin1String(ending);
    // A recording that runs (or that a crash cut off) is its raw tracks until they are mixed.
    if (main.isEmpty() && unmixed.contains(base + QStringLiteral(".wav"))) main = base + QStringLiteral(".wav");
    // An owner's file without any audio has nothing to hand over; removeStrayOwnerRecords() is
    // what clears such files.
    if (main.isEmpty()) continue;
    const OwnerRecord record = readOwnerRecord(main);
    if (record.state != OwnerRecord::State::Read) continue;
    const RecordingOwner& known = record.owner;
    // The flag or the given id is enough. An empty id is ignored, as it would otherwise match
    // records that hold no user id.
    const bool anonymous = known.anonymous || (anonymousId && !anonymousId->isEmpty() && known.userId == *anonymousId);
    if (!anonymous) continue;
    // The identity comes from the account, while title and template belong to the recording and
    // are carried over.
    RecordingOwner handedOver = account;
    handedOver.anonymous = false;
    handedOver.title = known.title;
    handedOver.templateName = known.templateName;
    if (writeRecordingOwner(main, handedOver)) ++handed;
  }
  return handed;
}

void removeStrayOwnerRecords(const QString& folder) {
  const QDir dir(folder);
  const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
  for (const QString& name : names) {
    if (!name.endsWith(kOwnerSuffix)) continue;
    const QString base = name.left(name.size() - kOwnerSuffix.size());
    // These files do not count as a recording: with only "call.marks.json" left beside it,
    // "call.account.json" is removed.
    const QStringList beside{name, base + QStringLiteral(".marks.json"), base + QStringLiteral(".refused")};
    // Any other file that starts with "call." or "call-p" keeps the record, such as "call.mic.pcm"
    // or "call-p2.wav". The test is deliberately wide in its effect: "call-plan.wav" keeps it too,
    // so in doubt a record stays.
    const bool recordingLeft = std::any_of(names.begin(), names.end(), [&](const QString& other) {
      return !beside.contains(other) &&
             (other.startsWith(base + QLatin1Char('.')) || other.startsWith(base + QStringLiteral("-p")));
    });
    if (!recordingLeft) QFile::remove(dir.filePath(name));
  }
  // Nothing is due for a recording that is gone.
  for (const QString& main : prefs::recordingOwnersDue.get())
    if (QFileInfo(main).dir() == dir && !recordingThere(main)) forgetOwnerDue(main);
}
