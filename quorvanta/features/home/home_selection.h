#pragma once
// The meetings selected on the home list, and what its selection bar does with them: delete them,
// move them into a folder, or export them as one zip of PDF minutes handed to the share layer. The
// ids go to the service in the order they were selected.

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

#include <qcoro/qcorotask.h>

#include "api/models/folder.h"
#include "core/bound_task.h"

struct HomeRow;
class QWidget;

// The selection of one home screen: the selected meetings in the order they were selected, and
// whether their export runs. Every change emits changed(); the screen shows what the selection
// holds.
class HomeSelection : public QObject {
  Q_OBJECT

 public:
  // `screen` owns the selection and shows its questions and messages; `reload` reads the screen's
  // list again, silently.
  HomeSelection(QWidget* screen, std::function<QCoro::Task<>()> reload);

  const QSet<QString>& ids() const { return _ids; }
  // The ids in the order they were selected.
  const QStringList& order() const { return _order; }
  bool isEmpty() const { return _ids.isEmpty(); }
  // Whether the export of the selection runs now.
  bool exporting() const { return _exporting; }

  void toggle(const QString& id);
  void clear();
  // Selects `ids` that are not selected yet, after the others.
  void add(const QStringList& ids);
  // Adds every meeting row of `rows` between the row selected last and `row` (the pointer's
  // Shift-click); with nothing selected yet it selects `row` alone.
  void selectRange(const QList<HomeRow>& rows, int row);
  void setExporting(bool exporting);

  // Asks first; then deletes one meeting after another (a failure of one is silent) and reloads.
  QCoro::Task<> deleteSelected();
  // Asks the folder among `folders` (or none); then moves one meeting after another (failures are
  // silent) and reloads.
  QCoro::Task<> moveSelected(QList<qv::Folder> folders);
  // Downloads the zip once (a press while it runs does nothing) and shares it. A refused download
  // shows its message and keeps the selection.
  QCoro::Task<> exportSelected();

 signals:
  void changed();

 private:
  // What the public steps run, bound to this selection (and so to its screen).
  BoundTask<> _delete();
  BoundTask<> _move(QList<qv::Folder> folders);
  BoundTask<> _export();

  QWidget* _screen;
  std::function<QCoro::Task<>()> _reload;
  QSet<QString> _ids;
  QStringList _order;
  bool _exporting = false;
};
