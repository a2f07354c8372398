/*
 * Static forwarders that let a test prepare a task screen, run one of its steps and look at the
 * outcome. No data is kept here: each call goes straight to the screen passed in, so that screen
 * must outlive any reference obtained from it. A typical test writes the state, calls refresh(),
 * then inspects the widgets, or awaits a step and reads the state afterwards.
 */
#pragma once
// The tests' way into the task list: the loaded tasks, the chosen owner, its clock, its rows and
// the actions on one task.

#include "features/tasks/task_list_view.h"
#include "features/tasks/tasks_screen.h"

class TasksScreenTestPeer {
 public:
  // An unset optional is distinct from a set but empty list. Assigning through this reference runs
  // no screen code, so call refresh() afterwards.
  static std::optional<QList<TaskRef>>& tasks(TasksScreen* screen) { return screen->_state.tasks; }
  static const std::optional<QString>& loadError(const TasksScreen* screen) { return screen->_state.loadError; }
  static OwnerKey& ownerChip(TasksScreen* screen) { return screen->_state.ownerChip; }
  // Assign a lambda returning a fixed QDateTime to make date-dependent results repeatable.
  static std::function<QDateTime()>& clock(TasksScreen* screen) { return screen->_state.clock; }
  static ui::ChipRow<OwnerKey>* ownerRow(const TasksScreen* screen) { return screen->_chips; }
  static TaskListView* list(const TasksScreen* screen) { return screen->_list; }
  static void refresh(TasksScreen* screen) { screen->refresh(); }
  static ui::IconButton* shareButton(const TasksScreen* screen) { return screen->_share; }
  static ui::IconButton* sortButton(const TasksScreen* screen) { return screen->_sort; }
  static ui::Button* doneToggle(const TasksScreen* screen) { return screen->_doneToggle; }

  // Await the returned task before checking results, since the coroutine may still be suspended
  // when this call returns.
  static QCoro::Task<> load(TasksScreen* screen) { return screen->_load(); }
  // The task is taken by value, so passing a named TaskRef leaves the test's own copy intact.
  static QCoro::Task<> toggle(TasksScreen* screen, TaskRef task) { return screen->_toggle(std::move(task)); }
  static QCoro::Task<> setDueDate(TasksScreen* screen, TaskRef task) { return screen->_setDueDate(std::move(task)); }
  static QCoro::Task<> clearDueDate(TasksScreen* screen, TaskRef task) {
    return screen->_clearDueDate(std::move(task));
  }
  static QCoro::Task<> addToCalendar(TasksScreen* screen, TaskRef task) {
    return screen->_addToCalendar(std::move(task));
  }
  static QCoro::Task<> remindMe(TasksScreen* screen, TaskRef task) { return screen->_remindMe(std::move(task)); }
  static QCoro::Task<> shareTask(TasksScreen* screen, TaskRef task) { return screen->_shareTask(std::move(task)); }
  static QCoro::Task<> sendOwnerItems(TasksScreen* screen) { return screen->_sendOwnerItems(); }
};
