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

const QString kDateTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QJsonObject toJson(const StoredReminder& r) {
  QJsonObject o{{QStringLiteral("key"), r.key},
                {QStringLiteral("at"), r.at.toString(kDateTimeFormat)},
                {QStringLiteral("channel"), r.channel},
                {QStringLiteral("title"), r.title},
                {QStringLiteral("body"), r.body},
                {QStringLiteral("route"), r.route}};
  if (r.daily) o.insert(QStringLiteral("daily"), true);
  if (r.prompt) o.insert(QStringLiteral("prompt"), true);
  return o;
}

// A reminder of the file, or none when the entry is not one.
std::optional<StoredReminder> fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  const QJsonObject o = value.toObject();
  StoredReminder r;
  r.key = o.value(QStringLiteral("key")).toString();
  r.at = QDateTime::fromString(o.value(QStringLiteral("at")).toString(), kDateTimeFormat);
  if (r.key.isEmpty() || !r.at.isValid()) return std::nullopt;
  r.channel = o.value(QStringLiteral("channel")).toString();
  r.title = o.value(QStringLiteral("title")).toString();
  r.body = o.value(QStringLiteral("body")).toString();
  r.route = o.value(QStringLiteral("route")).toString();
  r.daily = o.value(QStringLiteral("daily")).toBool();
  r.prompt = o.value(QStringLiteral("prompt")).toBool();
  return r;
}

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
    return {};
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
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
  if (onWrite) onWrite();
  QDir().mkpath(QFileInfo(_path).absolutePath());
  QJsonArray list;
  for (const StoredReminder& r : reminders) list.append(toJson(r));
  QSaveFile file(_path);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(QJsonDocument(QJsonObject{{QStringLiteral("reminders"), list}}).toJson()) < 0 || !file.commit()) {
    throw ReminderFileError("Could not write the reminders file " + _path.toStdString() + ": " +
                             file.errorString().toStdString());
  }
}
