#include "store/recording_journal.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "core/json_util.h"
#include "store/pref_keys.h"

namespace {

QString entryText(const QString& path, const QString& startedAt, qint64 segments) {
  return QString::fromUtf8(json::OrderedObject{
      {QStringLiteral("path"), path}, {QStringLiteral("started_at"), startedAt}, {QStringLiteral("segments"), segments}}
                               .toJson());
}
}  // namespace

bool recordingAudioComplete(const QString& path) {
  if (!path.endsWith(QLatin1String(".wav"))) return false;
  const QString base = path.left(path.size() - 4);
  for (const char* beside : {".system.pcm", ".mic.pcm", ".mixing"})
    if (QFileInfo::exists(base + QLatin1String(beside))) return false;
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  const qint64 size = file.size();
  const QByteArray riff = file.read(12);
  if (riff.size() != 12 || !riff.startsWith("RIFF") || riff.mid(8, 4) != "WAVE") return false;
  if (qint64(qFromLittleEndian<quint32>(riff.constData() + 4)) + 8 != size) return false;
  // The chunks up to "data", whose samples run to the end of the file.
  for (qint64 at = 12; at + 8 <= size;) {
    if (!file.seek(at)) return false;
    const QByteArray chunk = file.read(8);
    if (chunk.size() != 8) return false;
    const qint64 length = qFromLittleEndian<quint32>(chunk.constData() + 4);
    if (chunk.startsWith("data")) return length > 0 && at + 8 + length == size;
    at += 8 + length + (length & 1);
  }
  return false;
}

double OrphanedRecording::recordedSec() const { return startedAt.msecsTo(QDateTime::currentDateTime()) / 1000.0; }

bool markRecordingStarted(const QString& path, std::optional<QDateTime> startedAt) {
  const QDateTime start = startedAt.value_or(QDateTime::currentDateTime());
  // Local time with fractional seconds and no zone suffix.
  const QString text = start.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  prefs::liveRecording.set(entryText(path, text, 1));
  return Prefs::sync();
}

void markRecordingSegment(int count) {
  const auto stored = prefs::liveRecording.get();
  if (!stored) return;
  const QJsonObject entry = QJsonDocument::fromJson(stored->toUtf8()).object();
  if (!entry.value(QStringLiteral("path")).isString() || !entry.value(QStringLiteral("started_at")).isString()) return;
  prefs::liveRecording.set(entryText(entry.value(QStringLiteral("path")).toString(),
                                     entry.value(QStringLiteral("started_at")).toString(), count));
  Prefs::sync();
}

void clearRecordingJournal() {
  prefs::liveRecording.remove();
  Prefs::sync();
}

std::optional<QString> journalRecordingPath() {
  const auto stored = prefs::liveRecording.get();
  if (!stored) return std::nullopt;
  const QJsonValue path = QJsonDocument::fromJson(stored->toUtf8()).object().value(QStringLiteral("path"));
  if (!path.isString() || path.toString().isEmpty()) return std::nullopt;
  return path.toString();
}

std::optional<OrphanedRecording> takeOrphanedRecording() {
  std::optional<QString> stored = prefs::orphanedRecording.get();
  if (!stored) {
    stored = prefs::liveRecording.get();
    if (!stored) return std::nullopt;
    // Moved out of the journal first: a new recording writes a journal of its own meanwhile, and
    // the entry is reported at most once.
    prefs::orphanedRecording.set(*stored);
    clearRecordingJournal();
  }

  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
  const QJsonObject entry = document.object();
  const QJsonValue path = entry.value(QStringLiteral("path"));
  const QJsonValue startedAt = entry.value(QStringLiteral("started_at"));
  const QJsonValue segments = entry.value(QStringLiteral("segments"));
  const QDateTime start = QDateTime::fromString(startedAt.toString(), Qt::ISODateWithMs);
  if (error.error != QJsonParseError::NoError || !document.isObject() || !path.isString() || !startedAt.isString() ||
      (!segments.isUndefined() && !segments.isDouble()) || !start.isValid()) {
    markOrphanReported();  // nothing to report
    return std::nullopt;
  }

  OrphanedRecording orphan;
  orphan.path = path.toString();
  orphan.startedAt = start;
  orphan.segments = segments.isUndefined() ? 1 : int(std::trunc(segments.toDouble()));
  orphan.recoverable = recordingRecoverable(orphan.path);
  return orphan;
}

void markOrphanReported() {
  prefs::orphanedRecording.remove();
  Prefs::sync();
}

bool recordingRecoverable(const QString& first) {
  // Only audio checked to be whole is called saved; the first segment alone already holds what
  // was captured before the first switch.
  return recordingAudioComplete(first);
}
