#pragma once
// The folders the app keeps files in: the user's documents folder, the application-support
// folder, the temporary folder and the app's own folder for exports. Tests point them at folders
// of their own.

#include <QString>

QString documentsDir();
QString applicationSupportDir();
QString temporaryDir();

// The app's own folder for the files it makes to hand on (exports of meetings and of the
// account's data): under the app's cache folder, entered by the user only (0700). Made, or its
// rights narrowed, on each call; empty when it cannot be made.
QString exportsDir();
// Deletes whatever an earlier run left in the exports folder. Called once at start, by the one
// running copy.
void clearExportsDir();
// Makes `path` a folder that only the user can enter (0700), creating it and its missing parents;
// a folder that already exists has its rights narrowed to that. False when it cannot be done.
bool makePrivateDir(const QString& path);

// Replaces every folder by a subfolder of `root` (an empty root restores the system's folders).
void setFolderRootForTest(const QString& root);
