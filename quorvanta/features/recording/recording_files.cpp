/*
 * Builds the paths of a recording's files, makes their folder, and does the small disk work around
 * them. The path functions only compose strings, so makePrivateFolder has to succeed before
 * anything is written there. Every later name is derived through recordingBase, which lets any
 * segment of a recording lead to its siblings and its marks. No state is kept between calls: what
 * is on disk is read afresh each time.
 */
#include "features/recording/recording_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>
#include <filesystem>

#include "store/folders.h"

QString recordingsFolder() { return QDir(documentsDir()).filePath(QStringLiteral("recordings")); }

FolderProblem folderProblemOf(const std::error_code& error) {
  // Comparing with std::errc goes by meaning, not by number, so Windows' own error codes match as
  // well.
  if (error == std::errc::no_space_on_device) return FolderProblem::NoRoom;
#ifdef EDQUOT
  // Over the user's quota: as full as a full disk, for the user.
  if (error.value() == EDQUOT &&
      (error.category() == std::generic_category() || error.category() == std::system_category()))
    return FolderProblem::NoRoom;
#endif
  if (error == std::errc::permission_denied || error == std::errc::read_only_file_system ||
      error == std::errc::operation_not_permitted)
    return FolderProblem::ReadOnly;
  if (error == std::errc::not_a_directory || error == std::errc::file_exists) return FolderProblem::TakenByFile;
  return FolderProblem::Other;
}

std::optional<FolderFailure> makePrivateFolder(const QString& folder) {
  // A file where the folder or one of its parents must go is named, whatever the system answers.
  for (QFileInfo at(folder);; at = QFileInfo(at.path())) {
    // exists() follows links and is false for one whose target is gone; isSymLink() catches that
    // case, which blocks the folder as a file would.
    if (at.exists() || at.isSymLink()) {
      if (!at.isDir()) return FolderFailure{FolderProblem::TakenByFile, QDir::toNativeSeparators(at.filePath())};
      break;
    }
    if (at.path() == at.filePath()) break;  // the root
  }
  std::error_code error;
#ifdef Q_OS_WIN
  const std::filesystem::path path(folder.toStdWString());
#else
  const std::filesystem::path path(QFile::encodeName(folder).toStdString());
#endif
  std::filesystem::create_directories(path, error);
  if (error) return FolderFailure{folderProblemOf(error), QDir::toNativeSeparators(folder)};
#ifndef Q_OS_WIN
  // Runs for a folder that already existed too, so wider rights are narrowed on each call. Parents
  // keep theirs, and a failure here is not reported.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
  return std::nullopt;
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
  // Set before the marks are written and before commit() gives the file its final name.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
  file.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
  // QSaveFile remembers a failed write: commit() then returns false and an earlier marks file
  // stays as it was.
  return file.commit();
}

qint64 capturedSeconds(const QStringList& files) {
  qint64 seconds = 0;
  // Each file is rounded down by itself: two of 80000 bytes give 2 + 2 = 4, not 5. A missing file
  // has size 0 and adds nothing.
  for (const QString& path : files) seconds += QFileInfo(path).size() / kWavBytesPerSecond;
  return seconds;
}

QStringList segmentsWithUnmixedTracks(const QString& firstSegment) {
  // The capture plugin writes a segment's two raw tracks beside it and removes them once the WAV
  // is written; of the folder's unmixed segments, these are the ones of this recording.
  const QString base = QFileInfo(recordingBase(firstSegment)).fileName();
  QStringList segments;
  // Bases are compared without their folder, so a differently spelled path to it does not matter.
  for (const QString& segment : segmentsWithUnmixedTracksIn(QFileInfo(firstSegment).path()))
    if (QFileInfo(recordingBase(segment)).fileName() == base) segments.append(segment);
  return segments;
}

void deleteQuietly(const QString& path) { QFile::remove(path); }
