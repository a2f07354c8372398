#pragma once
// The home screen's folder layers: the folder-name dialog, the sheet of a folder (rename,
// delete) and the sheet that picks the folder to move meetings into.

#include "api/models/folder.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QWidget;

// The longest folder name the service takes, in characters.
inline constexpr int kFolderNameMaxLength = 60;

// Asks a folder name: the text entered, trimmed at both ends, or none when cancelled. The title
// defaults to the new-folder title. What the user enters goes no further than the service takes
// (an edit cut there says so under the field); the initial name is kept whole.
QCoro::Task<std::optional<QString>> folderNameDialog(QWidget* anchor, std::optional<QString> title = std::nullopt,
                                                     QString initial = QString());

enum class FolderMenuChoice { Rename, Delete };
// The sheet of one folder; none when it was closed without a choice.
QCoro::Task<std::optional<FolderMenuChoice>> folderMenuSheet(QWidget* anchor, QString folderName);

// The folder to move meetings into: the empty text for no folder, else a folder's id; none when
// the sheet was closed without a choice.
QCoro::Task<std::optional<QString>> moveToFolderSheet(QWidget* anchor, QList<qv::Folder> folders);
