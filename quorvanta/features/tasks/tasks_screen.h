#pragma once
// The task list: every action item of every meeting, narrowed to one owner with chips, done items
// shown or hidden, in one of the list orders. A row ticks its task done or opens its actions.

#include <QDateTime>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"
#include "features/tasks/tasks_model.h"
#include "ui/navigator.h"

class Api;
class QLabel;
class QStackedWidget;
class TaskListView;
namespace ui {
class AppBar;
class Button;
class IconButton;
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
    OwnerKey ownerChip;
    bool showDone = false;
    // The current local time.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
  };

 private:
  // The screen's coroutines are bound to it: once it has closed, none of them goes on.
  BoundTask<> _load();
  // Flips done at once, tells the service, and offers an undo for 5 s when a task was marked
  // done; a failure puts the flag back silently.
  BoundTask<> _toggle(TaskRef task);
  BoundTask<> _taskSheet(TaskRef task);
  BoundTask<> _openMeeting(TaskRef task, bool focus);
  // The date and the 9 am reminder it brings are saved by the action (saveDue), also when the list
  // closes meanwhile; the list shows the saved date while it is open.
  BoundTask<> _setDueDate(TaskRef task);
  BoundTask<> _clearDueDate(TaskRef task);
  BoundTask<> _addToCalendar(TaskRef task);
  BoundTask<> _remindMe(TaskRef task);
  BoundTask<> _shareTask(TaskRef task);
  BoundTask<> _sendOwnerItems();
  BoundTask<> _pickSort();
  void refresh();
  // The service client of the window the screen is on.
  Api& _api() const;

  State _state;
  bool _listShown = false;  // the rows have been shown once: the list is the page's first focus

  ui::AppBar* _bar;
  ui::IconButton* _share;  // one owner's items, shown while a named owner's chip is chosen
  ui::IconButton* _sort;
  ui::Button* _doneToggle;  // "Show done" / "Hide done"
  // The body's pages: a ring while the list loads, the failure to load it, and the list.
  QStackedWidget* _body;
  QWidget* _loadingPage;
  ui::RefreshArea* _errorPage;
  QWidget* _listPage;
  QLabel* _error;
  ui::ChipRow<OwnerKey>* _chips;
  // The list page's rows: the list, or the message that no task is shown.
  QStackedWidget* _rows;
  TaskListView* _list;
  ui::RefreshArea* _listArea;
  QLabel* _empty;
  ui::RefreshArea* _emptyPage;
};

// Opens the task list on `navigator` and completes when it closes.
QCoro::Task<> openTasksScreen(Navigator* navigator);
