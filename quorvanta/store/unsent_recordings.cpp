#include "store/unsent_recordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <functional>

#include "store/folders.h"

namespace {

constexpr qint64 kMaxOwnerFile = 64 * 1024;

const QRegularExpression& partName() {
  static const QRegularExpression re(QStringLiteral("-p\\d+\\.(m4a|wav)$"));
  return re;
}

bool isMainFile(const QString& name) {
  return (name.endsWith(QLatin1String(".wav")) || name.endsWith(QLatin1String(".m4a"))) &&
         !partName().match(name).hasMatch();
}

}  // namespace

QString draftsFolder() { return QDir(documentsDir()).filePath(QStringLiteral("recordings")); }

QStringList pendingDrafts(const QString& folder) {
  QDir dir(folder);
  if (!dir.exists()) return {};
  QSet<QString> unfinished;
  for (const QString& segment : segmentsWithUnmixedTracksIn(folder)) unfinished.insert(recordingBase(segment));
  QStringList mains;
  for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden)) {
    const QString path = dir.filePath(entry.fileName());
    if (isMainFile(entry.fileName()) && !unfinished.contains(recordingBase(path))) mains << path;
  }
  std::sort(mains.begin(), mains.end(), std::greater<>());
  return mains;
}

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
    const QString segment = dir.filePath(match.captured(1) + QStringLiteral(".wav"));
    if (!segments.contains(segment)) segments.append(segment);
  }
  return segments;
}

QString ownerFileOf(const QString& mainFile) {
  return mainFile.left(mainFile.size() - 4) + QStringLiteral(".account.json");
}

std::optional<RecordingOwner> recordingOwner(const QString& mainFile) {
  QFile file(ownerFileOf(mainFile));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonObject json = QJsonDocument::fromJson(file.read(kMaxOwnerFile)).object();
  RecordingOwner owner{json.value(QStringLiteral("user_id")).toString(),
                       json.value(QStringLiteral("email")).toString()};
  if (owner.userId.isEmpty()) return std::nullopt;
  return owner;
}

bool writeRecordingOwner(const QString& mainFile, const RecordingOwner& owner) {
  QJsonObject json{{QStringLiteral("user_id"), owner.userId}};
  if (!owner.email.isEmpty()) json.insert(QStringLiteral("email"), owner.email);
  QSaveFile file(ownerFileOf(mainFile));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(QJsonDocument(json).toJson(QJsonDocument::Compact));
  return file.commit();
}

bool mayBeSentBy(const std::optional<RecordingOwner>& owner, const std::optional<QString>& userId) {
  return !owner || (userId && owner->userId == *userId);
}

QStringList recordingsOf(const QStringList& mainFiles, const std::optional<QString>& userId) {
  QStringList mine;
  for (const QString& file : mainFiles)
    if (mayBeSentBy(recordingOwner(file), userId)) mine << file;
  return mine;
}

void claimRecordings(const QStringList& mainFiles, const RecordingOwner& owner) {
  if (owner.userId.isEmpty()) return;
  for (const QString& file : mainFiles) {
    const std::optional<RecordingOwner> known = recordingOwner(file);
    if (!known || (known->userId == owner.userId && known->email.isEmpty() && !owner.email.isEmpty()))
      writeRecordingOwner(file, owner);
  }
}
