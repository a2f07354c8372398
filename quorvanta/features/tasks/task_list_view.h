#pragma once
// The task list's rows: a model over the visible tasks and a view that paints each row (a check
// box, the task, its subtitle, a chevron). Clicking the box or pressing Space toggles done;
// clicking elsewhere or pressing Enter opens the task. A drag (a pull to refresh included) that
// ends on a row clicks nothing; the keyboard stays on its task across a reload.

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include "features/tasks/tasks_model.h"
#include "ui/interactive_list_view.h"

class TaskListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { SubtitleRole = Qt::UserRole + 1, DoneRole, DueRole, OverdueRole, OwnerPartRole, MeetingPartRole };
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  using QAbstractListModel::QAbstractListModel;
  // The rows and what their subtitles need.
  void setRows(QList<TaskRef> rows, bool underAll, QDateTime now);
  TaskRef task(int row) const { return _rows.value(row); }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<TaskRef> _rows;
  QList<TaskSubtitle> _subtitles;
};

class TaskListView : public ui::InteractiveListView {
  Q_OBJECT
 public:
  explicit TaskListView(QWidget* parent = nullptr);
  TaskListModel* taskModel() const { return _model; }

 signals:
  void toggleRequested(const TaskRef& task);
  void openRequested(const TaskRef& task);

 protected:
  void tapRow(const QModelIndex& index, const QPoint& at, Qt::KeyboardModifiers modifiers) override;
  void enterRow(const QModelIndex& index) override;
  void spaceRow(const QModelIndex& index) override;
  QString rowIdentity(const QModelIndex& index) const override;

 private:
  TaskListModel* _model;
};
