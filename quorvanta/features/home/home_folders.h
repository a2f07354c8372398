#pragma once
// The folders of the home list and the filter its chips set, and creating, renaming and deleting
// folders.

#include <QList>
#include <QObject>

#include <functional>

#include <qcoro/qcorotask.h>

#include "api/models/folder.h"
#include "core/bound_task.h"
#include "features/home/meeting_list_model.h"

class QWidget;

// The folders with `added` joined, ordered by name (code units); the order the list keeps after a
// create until the next load brings the service's.
QList<qv::Folder> foldersWith(QList<qv::Folder> folders, const qv::Folder& added);

// The folders and the filter of one home screen. Every change emits changed(); the screen shows
// what they hold.
class HomeFolders : public QObject {
  Q_OBJECT

 public:
  // `screen` owns the folders and shows their questions and messages; `reload` reads the screen's
  // list again, silently.
  HomeFolders(QWidget* screen, std::function<QCoro::Task<>()> reload);

  const QList<qv::Folder>& list() const { return _list; }
  const ListFilter& filter() const { return _filter; }
  void setList(QList<qv::Folder> folders);
  void setFilter(ListFilter filter);

  // Asks a name and creates the folder; its chip is then selected. A blank name does nothing.
  QCoro::Task<> newFolder();
  // The folder's sheet: rename it (then a reload), or delete it at once (then a reload; its chip,
  // when selected, gives way to the folder-less list even when the delete was refused).
  QCoro::Task<> folderMenu(qv::Folder folder);

 signals:
  void changed();

 private:
  // What the public steps run, bound to these folders (and so to their screen).
  BoundTask<> _newFolder();
  BoundTask<> _folderMenu(qv::Folder folder);
  BoundTask<> _rename(qv::Folder folder);
  BoundTask<> _delete(qv::Folder folder);

  QWidget* _screen;
  std::function<QCoro::Task<>()> _reload;
  QList<qv::Folder> _list;
  ListFilter _filter;
};
