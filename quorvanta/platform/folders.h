#pragma once
// The folders the app keeps files in: the user's documents folder, the application-support
// folder and the temporary folder. Tests point them at folders of their own.

#include <QString>

QString documentsDir();
QString applicationSupportDir();
QString temporaryDir();

// Replaces every folder by a subfolder of `root` (an empty root restores the system's folders).
void setFolderRootForTest(const QString& root);
