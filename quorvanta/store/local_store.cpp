#include "store/local_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <filesystem>

#include "platform/folders.h"

namespace {

std::optional<QJsonObject> readRecordFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  return document.object();
}

}  // namespace

LocalStore& LocalStore::instance() {
  static LocalStore store;
  return store;
}

LocalStore::LocalStore() {
  dirProvider = [] { return QDir(documentsDir()).filePath(QStringLiteral("local_meetings")); };
}

QString LocalStore::_dir() const {
  const QString dir = dirProvider();
  QDir().mkpath(dir);
  return dir;
}

QString LocalStore::fileNameFor(const QString& id) {
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
  QString safe = id;
  safe.replace(unsafe, QStringLiteral("_"));
  if (safe == id) return safe + QStringLiteral(".json");
  const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex().left(10);
  return safe + QLatin1Char('-') + QString::fromLatin1(hash) + QStringLiteral(".json");
}

void LocalStore::save(const QJsonObject& record) {
  const QJsonValue id = record.value(QStringLiteral("id"));
  if (!id.isString() || id.toString().isEmpty()) throw std::invalid_argument("meeting has no id");
  QJsonObject copy = record;
  const QJsonValue purged = record.value(QStringLiteral("purged"));
  copy.insert(QStringLiteral("purged"), purged.isBool() && purged.toBool());
  copy.insert(QStringLiteral("saved_at"),
              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));

  const QString path = QDir(_dir()).filePath(fileNameFor(id.toString()));
  const QString temporary = path + QStringLiteral(".tmp");
  QFile file(temporary);
  const QByteArray bytes = QJsonDocument(copy).toJson(QJsonDocument::Compact);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
    file.remove();
    throw std::runtime_error("could not write the meeting file: " + file.errorString().toStdString());
  }
  file.close();
  // Replace the older record in one step: a reader sees the old record or the new one.
  std::error_code error;
  std::filesystem::rename(std::filesystem::path(temporary.toStdWString()), std::filesystem::path(path.toStdWString()),
                          error);
  if (error) {
    QFile::remove(temporary);
    throw std::runtime_error("could not replace the meeting file: " + error.message());
  }
}

std::optional<QJsonObject> LocalStore::read(const QString& id) const {
  auto record = readRecordFile(QDir(_dir()).filePath(fileNameFor(id)));
  // A file that holds another meeting is not this meeting's record.
  if (!record || record->value(QStringLiteral("id")).toString() != id) return std::nullopt;
  return record;
}

QList<QJsonObject> LocalStore::list() const {
  QList<QJsonObject> records;
  const QDir dir(_dir());
  for (const QFileInfo& entry : dir.entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
    if (auto record = readRecordFile(entry.filePath())) records.append(*record);
  }
  std::stable_sort(records.begin(), records.end(), [](const QJsonObject& a, const QJsonObject& b) {
    return a.value(QStringLiteral("started_at")).toString() > b.value(QStringLiteral("started_at")).toString();
  });
  return records;
}

void LocalStore::remove(const QString& id) { QFile::remove(QDir(_dir()).filePath(fileNameFor(id))); }

void LocalStore::markPurged(const QString& id) {
  auto record = read(id);
  if (!record) return;
  record->insert(QStringLiteral("purged"), true);
  save(*record);
}
