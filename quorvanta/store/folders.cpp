/*
 * Resolves the app's folders from the system's standard paths, or, while a test root is set, as
 * fixed subfolders of that root. The root is one static shared by the lookups and nothing is
 * cached, so a change takes effect at the next call. Only exportsDir creates what it answers.
 */
#include "store/folders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

QString& testRoot() {
  static QString root;
  return root;
}

QString folder(QStandardPaths::StandardLocation location, const char* testName) {
  if (!testRoot().isEmpty()) return QDir(testRoot()).filePath(QString::fromLatin1(testName));
  return QStandardPaths::writableLocation(location);
}

QString exportsPath() {
  if (!testRoot().isEmpty()) return QDir(testRoot()).filePath(QStringLiteral("exports"));
  const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
  // An empty cache location stays empty: QDir("") means the working directory, so "exports" would
  // otherwise land there.
  return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("exports"));
}

}  // namespace

QString documentsDir() { return folder(QStandardPaths::DocumentsLocation, "documents"); }
QString applicationSupportDir() { return folder(QStandardPaths::AppDataLocation, "support"); }
QString temporaryDir() { return folder(QStandardPaths::TempLocation, "temp"); }

bool makePrivateDir(const QString& path) {
  // mkpath also succeeds for an existing folder, so repeated calls reach the permission step
  // again.
  if (path.isEmpty() || !QDir().mkpath(path)) return false;
#ifdef Q_OS_WIN
  // The folder inherits the rights of the user's profile, which already keep other users out.
  return true;
#else
  return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

QString exportsDir() {
  const QString path = exportsPath();
  return makePrivateDir(path) ? path : QString();
}

void clearExportsDir() {
  const QString path = exportsPath();
  if (path.isEmpty()) return;
  QDir dir(path);
  if (!dir.exists()) return;
  for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    // isDir follows links. A link to a folder is removed as a link, since recursing would delete
    // files outside the exports folder.
    if (entry.isDir() && !entry.isSymLink())
      QDir(entry.absoluteFilePath()).removeRecursively();
    else
      QFile::remove(entry.absoluteFilePath());
  }
}

void setFolderRootForTest(const QString& root) { testRoot() = root; }
