#include "store/recording_journal.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cmath>

#include "core/json_util.h"
#include "store/pref_keys.h"

namespace {

QString entryText(const QString& path, const QString& startedAt, qint64 segments) {
  return QString::fromUtf8(json::OrderedObject{
      {QStringLiteral("path"), path}, {QStringLiteral("started_at"), startedAt}, {QStringLiteral("segments"), segments}}
                               .toJson());
}

// A journal entry as it waits for its report: the entry's object, or its text as it was stored
// when that is no JSON object (it is then dropped when its turn comes).
QJsonValue keptEntry(const QString& stored) {
  const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
  return document.isObject() ? QJsonValue(document.object()) : QJsonValue(stored);
}

// The entries of the interrupted recordings whose report has not gone out yet, the oldest first.
// An older version kept a single entry there, as the journal held it.
QJsonArray pendingReports() {
  const std::optional<QString> stored = prefs::orphanedRecording.get();
  if (!stored) return {};
  const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
  if (document.isArray()) return document.array();
  return QJsonArray{keptEntry(*stored)};
}

void keepPendingReports(const QJsonArray& reports) {
  if (reports.isEmpty())
    prefs::orphanedRecording.remove();
  else
    prefs::orphanedRecording.set(QString::fromUtf8(QJsonDocument(reports).toJson(QJsonDocument::Compact)));
}

// The interrupted recording an entry tells of; none when the entry cannot be read.
std::optional<OrphanedRecording> orphanOf(const QJsonValue& kept) {
  QJsonObject entry = kept.toObject();
  if (kept.isString()) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(kept.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    entry = document.object();
  } else if (!kept.isObject()) {
    return std::nullopt;
  }
  const QJsonValue path = entry.value(QStringLiteral("path"));
  const QJsonValue startedAt = entry.value(QStringLiteral("started_at"));
  const QJsonValue segments = entry.value(QStringLiteral("segments"));
  const QDateTime start = QDateTime::fromString(startedAt.toString(), Qt::ISODateWithMs);
  if (!path.isString() || !startedAt.isString() || (!segments.isUndefined() && !segments.isDouble()) ||
      !start.isValid())
    return std::nullopt;
  OrphanedRecording orphan;
  orphan.path = path.toString();
  orphan.startedAt = start;
  orphan.segments = segments.isUndefined() ? 1 : int(std::trunc(segments.toDouble()));
  orphan.recoverable = recordingRecoverable(orphan.path);
  return orphan;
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
  QJsonArray reports = pendingReports();
  if (const std::optional<QString> live = prefs::liveRecording.get()) {
    // Moved out of the journal first, behind the reports still waiting: a new recording writes a
    // journal of its own meanwhile, and every entry is reported at most once.
    const QJsonValue entry = keptEntry(*live);
    if (!reports.contains(entry)) reports.append(entry);
    keepPendingReports(reports);
    clearRecordingJournal();
  }
  while (!reports.isEmpty()) {
    if (std::optional<OrphanedRecording> orphan = orphanOf(reports.first())) return orphan;
    // Nothing to report.
    reports.removeFirst();
    keepPendingReports(reports);
    Prefs::sync();
  }
  return std::nullopt;
}

void markOrphanReported() {
  QJsonArray reports = pendingReports();
  if (reports.isEmpty()) return;
  reports.removeFirst();
  keepPendingReports(reports);
  Prefs::sync();
}

bool recordingRecoverable(const QString& first) {
  // Only audio checked to be whole is called saved; the first segment alone already holds what
  // was captured before the first switch.
  return recordingAudioComplete(first);
}
