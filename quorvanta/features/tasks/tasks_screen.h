#pragma once
// The task list: every action item of every meeting, narrowed to one owner with chips, done items
// shown or hidden, in one of the list orders. A row ticks its task done or opens its actions.

#include <QDateTime>
#include <QPointer>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "features/tasks/tasks_model.h"
#include "ui/navigator.h"

class QLabel;
class QStackedWidget;
class TaskListView;
namespace ui {
class AppBar;
class Button;
template <typename T>
class ChipRow;
class RefreshArea;
}  // namespace ui

class TasksScreen : public Page {
  Q_OBJECT
 public:
  explicit TasksScreen(QWidget* parent = nullptr);

 private:
  friend class TasksScreenTestPeer;

  struct State {
    std::optional<QList<TaskRef>> tasks;  // none until the first good load
    std::optional<QString> loadError;     // shown only while nothing was loaded
    ListSort sort = ListSort::newest;
    QString ownerChip = kOwnerAll;
    bool showDone = false;
    // The current local time.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
  };

 private:
  QCoro::Task<> _load();
  // Flips done at once, tells the service, and offers an undo for 5 s when a task was marked
  // done (not when `silent`); a failure puts the flag back silently.
  QCoro::Task<> _toggle(TaskRef task, bool silent = false);
  QCoro::Task<> _taskSheet(TaskRef task);
  QCoro::Task<> _openMeeting(TaskRef task, bool focus);
  QCoro::Task<> _setDueDate(TaskRef task);
  QCoro::Task<> _clearDueDate(TaskRef task);
  // The reminder a due date promises (9 am that day), or its end when the date goes.
  QCoro::Task<> _remindOnDue(TaskRef task, QDate due);
  QCoro::Task<> _forgetDueReminder(TaskRef task);
  QCoro::Task<> _addToCalendar(TaskRef task);
  QCoro::Task<> _remindMe(TaskRef task);
  QCoro::Task<> _shareTask(TaskRef task);
  QCoro::Task<> _sendOwnerItems();
  QCoro::Task<> _pickSort(QWidget* anchor);
  void refresh();

  State _state;

  ui::AppBar* _bar;
  QStackedWidget* _body;
  QLabel* _error;
  ui::ChipRow<QString>* _chips;  // the owner chips' keys
  TaskListView* _list;
  QLabel* _empty;
  ui::RefreshArea* _listArea;
};

// Opens the task list on `navigator` and completes when it closes.
QCoro::Task<> openTasksScreen(Navigator* navigator);
