/*
 * Keeps the waiting reminders in one JSON file, an object whose "reminders" array holds an object
 * for each reminder. load() parses the file and turns its entries into StoredReminder values, and
 * save() turns a list back into entries and replaces the file. Nothing is cached between calls, so
 * whoever changes one reminder must hand save() the complete list, or the others are lost. The two
 * fail differently: load() reports to stderr and answers an empty list, save() throws.
 */
#include "store/reminder_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cstdio>
#include <stdexcept>

#include "store/folders.h"

namespace {

// Used for writing and for reading, so both must change together. It has whole seconds and no
// zone: 09:30:15.250 is stored as 09:30:15 and read back as local time, so a time with
// milliseconds does not compare equal after a round trip.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
// Before kinds were kept, the due-date reminders were the only ones under this prefix.
const QString kOldDueKeyPrefix = QStringLiteral("due-");

QString kindName(ReminderKind kind) {
  switch (kind) {
    case ReminderKind::Asked: return QStringLiteral("asked");
    case ReminderKind::Dated: return QStringLiteral("dated");
    case ReminderKind::Prompt: return QStringLiteral("prompt");
  }
  return QStringLiteral("asked");
}

// The kind an entry names; an entry written before kinds were kept says only whether it was the
// app's own prompt, and its due-date reminders are told by their key.
ReminderKind kindOf(const QJsonObject& o, const QString& key) {
  // A known kind wins, then the prompt flag, then the key. Without a kind, key "due-7" gives
  // Dated, but the same key with "prompt": true gives Prompt. An unknown kind name falls through
  // in the same way.
  const QString name = o.value(QStringLiteral("kind")).toString();
  if (name == QLatin1String("asked")) return ReminderKind::Asked;
  if (name == QLatin1String("dated")) return ReminderKind::Dated;
  if (name == QLatin1String("prompt")) return ReminderKind::Prompt;
  if (o.value(QStringLiteral("prompt")).toBool()) return ReminderKind::Prompt;
  return key.startsWith(kOldDueKeyPrefix) ? ReminderKind::Dated : ReminderKind::Asked;
}

QJsonObject toJson(const StoredReminder& r) {
  QJsonObject o{{QStringLiteral("key"), r.key},
                {QStringLiteral("at"), r.at.toString(kDateTimeFormat)},
                {QStringLiteral("channel"), r.channel},
                {QStringLiteral("title"), r.title},
                {QStringLiteral("body"), r.body},
                {QStringLiteral("route"), r.route}};
  // Left out when false; fromJson() reads a missing value as false.
  if (r.daily) o.insert(QStringLiteral("daily"), true);
  o.insert(QStringLiteral("kind"), kindName(r.kind));
  // Read by versions that knew only whether a reminder was the app's own prompt.
  if (r.kind == ReminderKind::Prompt) o.insert(QStringLiteral("prompt"), true);
  if (!r.account.isEmpty()) o.insert(QStringLiteral("account"), r.account);
  return o;
}

// A reminder of the file, or none when the entry is not one.
std::optional<StoredReminder> fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  StoredReminder r;
  r.key = o.value(QStringLiteral("key")).toString();
  r.at = QDateTime::fromString(o.value(QStringLiteral("at")).toString(), kDateTimeFormat);
  // Such an entry is skipped alone and the rest of the list survives, but it is gone from the file
  // once the loaded list is saved.
  if (r.key.isEmpty() || !r.at.isValid()) return std::nullopt;
  r.channel = o.value(QStringLiteral("channel")).toString();
  r.title = o.value(QStringLiteral("title")).toString();
  r.body = o.value(QStringLiteral("body")).toString();
  r.route = o.value(QStringLiteral("route")).toString();
  r.daily = o.value(QStringLiteral("daily")).toBool();
  r.kind = kindOf(o, r.key);
  r.account = o.value(QStringLiteral("account")).toString();
  return r;
}

// QFile::rename does not replace an existing file, so an earlier copy is removed first and just
// the latest one is kept.
void setAside(const QString& path, const char* why) {
  const QString aside = path + QStringLiteral(".unreadable");
  QFile::remove(aside);
  QFile::rename(path, aside);
  std::fprintf(stderr, "Quorvanta: the reminders file %s %s; it was kept as %s.\n", qPrintable(path), why,
               qPrintable(aside));
}

}  // namespace

ReminderStore::ReminderStore(QString path) : _path(std::move(path)) {}

QString ReminderStore::defaultPath() { return applicationSupportDir() + QStringLiteral("/reminders.json"); }

QList<StoredReminder> ReminderStore::load() const {
  QFile file(_path);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "Quorvanta: the reminders file %s cannot be read: %s.\n", qPrintable(_path),
                 qPrintable(file.errorString()));
    // The file stays where it is: failing to open it says nothing about its content.
    return {};
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  // Closed before setAside() renames it, which Windows can refuse for an open file.
  file.close();
  if (error.error != QJsonParseError::NoError || !document.isObject() ||
      !document.object().value(QStringLiteral("reminders")).isArray()) {
    setAside(_path, "is not a list of reminders");
    return {};
  }
  QList<StoredReminder> out;
  for (const QJsonValue& entry : document.object().value(QStringLiteral("reminders")).toArray())
    if (auto r = fromJson(entry)) out.append(*r);
  return out;
}

void ReminderStore::save(const QList<StoredReminder>& reminders) const {
  // Called before anything is touched, so a write that fails afterwards has been announced too.
  if (onWrite) onWrite();
  // QSaveFile does not create folders. A failure here shows when the file is opened below.
  QDir().mkpath(QFileInfo(_path).absolutePath());
  QJsonArray list;
  for (const StoredReminder& r : reminders) list.append(toJson(r));
  QSaveFile file(_path);
  // Without the fallback, a folder that takes no temporary file makes the save fail instead of
  // having the old list overwritten in place.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(QJsonDocument(QJsonObject{{QStringLiteral("reminders"), list}}).toJson()) < 0 || !file.commit()) {
    throw ReminderFileError("Could not write the reminders file " + _path.toStdString() + ": " +
                             file.errorString().toStdString());
  }
}
