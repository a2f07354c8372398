#include "store/recording_journal.h"

#include <QFileInfo>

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
  const auto stored = prefs::liveRecording.get();
  if (!stored) return std::nullopt;
  // Removed first, so that an entry is reported at most once.
  clearRecordingJournal();

  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
  const QJsonObject entry = document.object();
  const QJsonValue path = entry.value(QStringLiteral("path"));
  const QJsonValue startedAt = entry.value(QStringLiteral("started_at"));
  const QJsonValue segments = entry.value(QStringLiteral("segments"));
  if (!path.isString() || !startedAt.isString()) return std::nullopt;
  if (!segments.isUndefined() && !segments.isDouble()) return std::nullopt;
  QDateTime start = QDateTime::fromString(startedAt.toString(), Qt::ISODateWithMs);
  if (!start.isValid()) return std::nullopt;

  OrphanedRecording orphan;
  orphan.startedAt = start;
  orphan.segments = segments.isUndefined() ? 1 : int(std::trunc(segments.toDouble()));
  const QFileInfo first(path.toString());
  orphan.recoverable = first.isFile() && first.size() > 0;
  return orphan;
}
