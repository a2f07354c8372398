#pragma once
// Importing audio and video files: picked with the import button, shared into the application, or
// left over from an import that the end of the program cut short. Files are uploaded one after
// another with one set of processing options; the files still to send are kept in a preference
// so that the next start finishes them.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "engine/encodable_value.h"

class HomeScreen;
class QWidget;

// The extensions that can be imported, in the order the picker offers them.
QStringList importableExtensions();
// The elements that are texts whose extension (after the last ".", any case) can be imported.
QStringList importableSharedPaths(const engine::EncodableList& values);

// The system's file picker for several audio or video files: the picked paths (empty when
// cancelled); throws when it cannot be opened. Replaceable (tests).
extern std::function<QCoro::Task<QStringList>(QWidget* anchor, QStringList extensions)> pickAudioFiles;

// The import button: picks files and imports them.
QCoro::Task<> importAudio(HomeScreen* screen);
// Uploads the files in order and tells how it went; opens the meeting of a single file.
QCoro::Task<> importPaths(HomeScreen* screen, QStringList paths);
// Imports what the shared queue holds until it stays empty.
QCoro::Task<> drainSharedQueue(HomeScreen* screen);
// Fetches the files shared into the application (share channel "quorvanta/share", "takeShared").
QCoro::Task<> onSharedFiles(HomeScreen* screen);
// Imports the files of an import that did not finish.
QCoro::Task<> resumePendingImports(HomeScreen* screen);
