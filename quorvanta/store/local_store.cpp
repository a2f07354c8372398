/*
 * Keeps records as JSON files and mirrors one folder of them in memory. Reads use the mirror when
 * it belongs to the current folder and the disk otherwise; listing fills it. Saves and removals
 * touch the disk first and then the mirror through _remember, whose count makes an overlapping
 * background listing start over. Worker writes are chained through _tail, and the numbers from
 * _asked decide which of them may update the mirror. This shared state has no lock, so workers are
 * given copies and do file work only.
 */
#include "store/local_store.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <filesystem>

#include "core/async.h"
#include "store/folders.h"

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

// The provider is asked on each call, so a replaced one takes effect at once; the mirror of the
// former folder then no longer matches.
QString LocalStore::_dir() const {
  const QString dir = dirProvider();
  QDir().mkpath(dir);
  return dir;
}

QString LocalStore::fileNameFor(const QString& id) {
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
  QString safe = id;
  safe.replace(unsafe, QStringLiteral("_"));
  // The id "a_b" gives "a_b.json", while "a/b" gives "a_b-", ten hex digits of its hash and
  // ".json", so the two stay apart.
  if (safe == id) return safe + QStringLiteral(".json");
  const QByteArray hash = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha256).toHex().left(10);
  return safe + QLatin1Char('-') + QString::fromLatin1(hash) + QStringLiteral(".json");
}

QJsonObject LocalStore::_prepared(const QJsonObject& record) {
  const QJsonValue id = record.value(QStringLiteral("id"));
  if (!id.isString() || id.toString().isEmpty()) throw std::invalid_argument("meeting has no id");
  QJsonObject copy = record;
  const QJsonValue purged = record.value(QStringLiteral("purged"));
  copy.insert(QStringLiteral("purged"), purged.isBool() && purged.toBool());
  copy.insert(QStringLiteral("saved_at"),
              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")));
  return copy;
}

QString LocalStore::_writeFile(const QString& path, const QJsonObject& record, const std::function<void()>& onWrite) {
  if (onWrite) onWrite();
  const QString temporary = path + QStringLiteral(".tmp");
  QFile file(temporary);
  const QByteArray bytes = QJsonDocument(record).toJson(QJsonDocument::Compact);
  // A short write or failed flush has to be caught before the rename, which would put a truncated
  // file over a good record.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
    // The reason is read first, because removing the file resets the QFile's error.
    const QString reason = QStringLiteral("could not write the meeting file: ") + file.errorString();
    file.remove();
    return reason;
  }
  // Windows does not let a file be renamed while it is held open like this.
  file.close();
  // Replace the older record in one step: a reader sees the old record or the new one.
  std::error_code error;
  // std::filesystem::rename replaces an existing target, whereas QFile::rename refuses to.
  std::filesystem::rename(std::filesystem::path(temporary.toStdWString()), std::filesystem::path(path.toStdWString()),
                          error);
  if (error) {
    QFile::remove(temporary);
    return QStringLiteral("could not replace the meeting file: ") + QString::fromStdString(error.message());
  }
  return QString();
}

void LocalStore::_remember(const QString& path, const std::optional<QJsonObject>& record) {
  // Counted even without a mirror: that is just when listAsync may be reading the folder and needs
  // to notice the change.
  ++_writes;
  auto* known = _known(QFileInfo(path).absolutePath());
  if (!known) return;
  if (record)
    known->insert(QFileInfo(path).fileName(), *record);
  else
    known->remove(QFileInfo(path).fileName());
}

void LocalStore::save(const QJsonObject& record) {
  const QJsonObject copy = _prepared(record);
  const QString path = QDir(_dir()).filePath(fileNameFor(copy.value(QStringLiteral("id")).toString()));
  // A queued worker write could use the same ".tmp" file or land after this one, so the queue is
  // drained first.
  finishWrites();
  // Taking a new number outdates a saveAsync that has written but not yet resumed. If it holds 4
  // and this save takes 5, it finds 5 on resuming and leaves the mirror alone.
  _latest.insert(path, ++_asked);
  const QString error = _writeFile(path, copy, onWrite);
  if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
  _remember(path, copy);
}

QCoro::Task<> LocalStore::saveAsync(QJsonObject record) {
  // A QCoro task starts running when called, so everything up to the co_await happens inside the
  // call. That makes the order of calls the order of numbers and of the chain.
  const QJsonObject copy = _prepared(record);
  const QString path = QDir(_dir()).filePath(fileNameFor(copy.value(QStringLiteral("id")).toString()));
  const quint64 number = ++_asked;
  _latest.insert(path, number);
  // After the writes asked for before it, on a worker.
  QFuture<QString> previous = _tail.isValid() ? _tail : QtFuture::makeReadyFuture(QString());
  // The earlier write's result is ignored, so one failure does not stop the writes behind it. The
  // lambda holds copies and never touches the store's members.
  _tail =
      previous.then(&workers(), [path, copy, hook = onWrite](const QString&) { return _writeFile(path, copy, hook); });
  // Awaits its own copy of the future, since a later save may replace _tail in the meantime.
  const QString error = co_await QFuture<QString>(_tail);
  if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
  if (_latest.value(path) == number) _remember(path, copy);
}

QCoro::Task<> LocalStore::markPurgedAsync(QString id) {
  auto record = read(id);
  if (!record) co_return;
  record->insert(QStringLiteral("purged"), true);
  co_await saveAsync(*record);
}

void LocalStore::finishWrites() {
  if (_tail.isValid()) _tail.waitForFinished();
}

QHash<QString, QJsonObject>* LocalStore::_known(const QString& dir) const {
  // Null means nothing is loaded or another folder is, and callers then go to the disk.
  if (!_memory || _memory->dir != QFileInfo(dir).absoluteFilePath()) return nullptr;
  return &_memory->records;
}

QHash<QString, QJsonObject> LocalStore::_readFolder(const QString& dir) {
  QHash<QString, QJsonObject> records;
  // The pattern passes over leftover ".json.tmp" files, and an unreadable record is skipped
  // without failing the listing.
  for (const QFileInfo& entry : QDir(dir).entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
    if (auto record = readRecordFile(entry.filePath())) records.insert(entry.fileName(), *record);
  }
  return records;
}

QList<QJsonObject> LocalStore::_sorted(const QHash<QString, QJsonObject>& records) {
  QList<std::pair<QString, QJsonObject>> named;
  named.reserve(records.size());
  for (auto it = records.constBegin(); it != records.constEnd(); ++it) named.append({it.key(), it.value()});
  // The latest start first; records that started together in the order of their file names.
  std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
    const QString startA = a.second.value(QStringLiteral("started_at")).toString();
    const QString startB = b.second.value(QStringLiteral("started_at")).toString();
    // Starts are compared as text, which follows time only while they share one format. A record
    // without a text start reads as empty and comes last.
    return startA != startB ? startA > startB : a.first < b.first;
  });
  QList<QJsonObject> sorted;
  sorted.reserve(named.size());
  for (auto& [name, record] : named) sorted.append(std::move(record));
  return sorted;
}

std::optional<QJsonObject> LocalStore::read(const QString& id) const {
  const QString dir = _dir();
  std::optional<QJsonObject> record;
  // With the mirror loaded, an id missing from it counts as absent; the disk is not tried.
  if (const auto* known = _known(dir)) {
    if (const auto found = known->constFind(fileNameFor(id)); found != known->constEnd()) record = *found;
  } else {
    record = readRecordFile(QDir(dir).filePath(fileNameFor(id)));
  }
  // A file that holds another meeting is not this meeting's record.
  if (!record || record->value(QStringLiteral("id")).toString() != id) return std::nullopt;
  return record;
}

QList<QJsonObject> LocalStore::list() const {
  const QString dir = _dir();
  if (const auto* known = _known(dir)) return _sorted(*known);
  _memory = Known{QFileInfo(dir).absoluteFilePath(), _readFolder(dir)};
  return _sorted(_memory->records);
}

QCoro::Task<QList<QJsonObject>> LocalStore::listAsync() const {
  const QString dir = _dir();
  for (;;) {
    if (const auto* known = _known(dir)) co_return _sorted(*known);
    // If the count is 7 here and a save makes it 8 during the read, the result is dropped and the
    // folder read again.
    const quint64 writes = _writes;
    QHash<QString, QJsonObject> records = co_await QtConcurrent::run(&workers(), [dir] { return _readFolder(dir); });
    // A save or removal during the read may be missing from it: read again.
    if (writes != _writes) continue;
    // Another listing may have filled the mirror during the wait, and that one is kept. The next
    // pass of the loop answers from the mirror.
    if (!_known(dir)) _memory = Known{QFileInfo(dir).absoluteFilePath(), std::move(records)};
  }
}

void LocalStore::remove(const QString& id) {
  const QString path = QDir(_dir()).filePath(fileNameFor(id));
  // Without this wait a queued save could bring the file back after its deletion.
  finishWrites();
  _latest.insert(path, ++_asked);
  QFile::remove(path);
  _remember(path, std::nullopt);
}

void LocalStore::markPurged(const QString& id) {
  auto record = read(id);
  if (!record) return;
  record->insert(QStringLiteral("purged"), true);
  save(*record);
}
