#include "features/recording/recording_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include "store/folders.h"

QString recordingsFolder() { return QDir(documentsDir()).filePath(QStringLiteral("recordings")); }

bool makePrivateFolder(const QString& folder) {
  if (!QDir().mkpath(folder)) return false;
#ifndef Q_OS_WIN
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
  return true;
}

QString firstSegmentPath(const QString& folder, qint64 msSinceEpoch) {
  return folder + QLatin1Char('/') + QString::number(msSinceEpoch) + QStringLiteral(".wav");
}

QString nextSegmentPath(const QString& segmentPath, int number) {
  return recordingBase(segmentPath) + QStringLiteral("-p") + QString::number(number) + QStringLiteral(".wav");
}

QString marksFileOf(const QString& segmentPath) { return recordingBase(segmentPath) + QStringLiteral(".marks.json"); }

bool writeMarksFile(const QString& path, const QList<int>& marks) {
  QJsonArray list;
  for (int mark : marks) list.append(mark);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
#ifndef Q_OS_WIN
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
  file.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
  return file.commit();
}

qint64 capturedSeconds(const QStringList& files) {
  qint64 seconds = 0;
  for (const QString& path : files) seconds += QFileInfo(path).size() / kWavBytesPerSecond;
  return seconds;
}

QStringList segmentsWithUnmixedTracks(const QString& firstSegment) {
  // The capture plugin writes a segment's two raw tracks beside it and removes them once the WAV
  // is written; of the folder's unmixed segments, these are the ones of this recording.
  const QString base = QFileInfo(recordingBase(firstSegment)).fileName();
  QStringList segments;
  for (const QString& segment : segmentsWithUnmixedTracksIn(QFileInfo(firstSegment).path()))
    if (QFileInfo(recordingBase(segment)).fileName() == base) segments.append(segment);
  return segments;
}

void deleteQuietly(const QString& path) { QFile::remove(path); }
