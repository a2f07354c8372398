#pragma once
// Creating, renaming and deleting the folders of the home list; each step is bound to the home
// screen and ends when it goes.

#include "api/models/folder.h"

#include <QList>

#include <qcoro/qcorotask.h>

class HomeScreen;

// The folders with `added` joined, ordered by name (code units); the order the list keeps after a
// create until the next load brings the service's.
QList<qv::Folder> foldersWith(QList<qv::Folder> folders, const qv::Folder& added);

// Asks a name and creates the folder; its chip is then selected. A blank name does nothing.
QCoro::Task<> newFolder(HomeScreen* home);
// The folder's sheet: rename it (then a reload), or delete it at once (then a reload; its chip,
// when selected, gives way to the folder-less list even when the delete was refused).
QCoro::Task<> folderMenu(HomeScreen* home, qv::Folder folder);
