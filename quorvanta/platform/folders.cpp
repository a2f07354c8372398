/*
 * Resolves each folder through one helper that prefers the test root and otherwise asks
 * QStandardPaths, reading the root at every call so that a change takes effect at once.
 */
#include "platform/folders.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString& testRoot() {
  static QString root;
  return root;
}

QString folder(QStandardPaths::StandardLocation location, const char* testName) {
  // With the root "/tmp/t", documentsDir() gives "/tmp/t/documents"; the subfolder is not created
  // here.
  if (!testRoot().isEmpty()) return QDir(testRoot()).filePath(QString::fromLatin1(testName));
  return QStandardPaths::writableLocation(location);
}

}  // namespace

QString documentsDir() { return folder(QStandardPaths::DocumentsLocation, "documents"); }
QString applicationSupportDir() { return folder(QStandardPaths::AppDataLocation, "support"); }
QString temporaryDir() { return folder(QStandardPaths::TempLocation, "temp"); }

void setFolderRootForTest(const QString& root) { testRoot() = root; }
