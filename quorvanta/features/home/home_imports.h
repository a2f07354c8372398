#pragma once
// Importing audio and video files: picked with the import button, shared into the application, or
// left over from an import that the end of the program cut short. Files are uploaded one after
// another with one set of processing options; the files still to send are kept in a preference
// so that the next start finishes them.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"
#include "engine/encodable_value.h"
#include "features/recording/processing_options_sheet.h"

class Api;
class QWidget;

// The extensions that can be imported, in the order the picker offers them.
QStringList importableExtensions();
// The elements that are texts whose extension (after the last ".", any case) can be imported.
QStringList importableSharedPaths(const engine::EncodableList& values);

// The system's file picker for several audio or video files: the picked paths (empty when
// cancelled); throws when it cannot be opened.
QCoro::Task<QStringList> chooseAudioFiles(QWidget* anchor, QStringList extensions);

// The imports of one home screen: whether one runs and how far its current file has gone, and the
// files shared into the application that wait for it to end. Every change emits changed(); the
// screen shows what the imports hold.
class HomeImports : public QObject {
  Q_OBJECT

 public:
  // What the imports are given by their screen.
  struct Services {
    // Picks the files to import (chooseAudioFiles on this computer).
    std::function<QCoro::Task<QStringList>(QWidget* anchor, QStringList extensions)> pickFiles;
    // Reads the screen's list again, silently.
    std::function<QCoro::Task<>()> reload;
    // Closes the pages above the screen, so that shared files are imported in its sight.
    std::function<void()> closePagesAbove;
  };

  // `screen` owns the imports and shows their messages and questions.
  HomeImports(QWidget* screen, Services services);

  bool importing() const { return _importing; }
  // The share of the current file sent so far; none before its upload reports any.
  std::optional<double> progress() const { return _progress; }
  // The files that wait for the running import to end.
  const QStringList& queued() const { return _queued; }

  // The import button: picks files and imports them.
  QCoro::Task<> importFiles();
  // Uploads the files in order and tells how it went; opens the meeting of a single file.
  QCoro::Task<> importPaths(QStringList paths);
  // Imports what the queue holds until it stays empty.
  QCoro::Task<> drainQueue();
  // Fetches the files shared into the application (share channel "quorvanta/share", "takeShared").
  QCoro::Task<> takeSharedFiles();
  // Imports the files of an import that did not finish.
  QCoro::Task<> resumePending();

 signals:
  void changed();

 private:
  // How the uploads of one import went.
  struct Sent {
    int failures = 0;
    std::optional<QString> lastId;    // the meeting of the last file, when it was taken
    std::optional<QString> answered;  // the service's text of the last refused file
  };

  // What the public steps run, bound to these imports (and so to their screen).
  BoundTask<> _importFiles();
  BoundTask<> _importPaths(QStringList paths);
  BoundTask<> _drainQueue();
  BoundTask<> _takeSharedFiles();
  BoundTask<> _resumePending();
  // Uploads `paths` in order, keeping the files still to send in the pending list. Not bound to
  // the screen: an import once started sends every file when the screen goes meanwhile, so that
  // the pending list never names a file already sent; `self` shows how far it got while it is there.
  static QCoro::Task<Sent> _send(QPointer<HomeImports> self, Api& api, QStringList paths, ProcessingOptions options);
  void _setImporting(bool importing);
  void _setProgress(std::optional<double> progress);

  QPointer<QWidget> _screen;
  Services _services;
  bool _importing = false;
  std::optional<double> _progress;
  QStringList _queued;
};
