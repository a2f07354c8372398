#pragma once
// The task list's reminders follow their task: the 9 am reminder that a due date brings
// (dueReminderKey) and the one the user set with "Remind me" (taskReminderKey). Whenever the tasks
// are loaded the waiting reminders are set against them, so that a change made anywhere (on the
// task list, in the minutes editor, on another device) is followed: a task that is done or gone
// takes its reminders away; a due date moved moves its reminder to 9 am of the new day, and one
// removed or passed takes it away; a task that moved to another index (an item deleted before it)
// keeps its reminders under its new key. A task is known by its text within its meeting: one whose
// text is found no more is gone. Ticking a task done takes its reminders away at once, and ticking
// it open again in the same run (the undo) gives back what that took.

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "features/tasks/tasks_model.h"
#include "platform/notifications.h"

class AppLocalizations;

// The change that makes the waiting reminders follow the tasks: keys to cancel, reminders to time.
struct TaskReminderPlan {
  QStringList cancel;
  QList<ScheduledNotification> schedule;
  bool isEmpty() const { return cancel.isEmpty() && schedule.isEmpty(); }
};

// What the task list's reminders among `waiting` need so that they follow `tasks` (the whole list
// as the service sent it) at `now`; other reminders (the self space's, a team's, the app's own
// prompts) are left alone.
TaskReminderPlan followTasks(const QList<ScheduledNotification>& waiting, const QList<TaskRef>& tasks,
                             const QDateTime& now, const AppLocalizations& l10n);

// Makes the waiting reminders follow the loaded tasks; never fails (what cannot be changed now is
// tried again at the next load).
QCoro::Task<> reconcileTaskReminders(QList<TaskRef> tasks, QDateTime now, std::shared_ptr<const AppLocalizations> l10n);

// The task's done changed (and the service took it): done takes its reminders away, open again
// gives back what its done took in this run. Never fails.
QCoro::Task<> followDone(TaskRef task);
