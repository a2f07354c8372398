#pragma once
// A task's reminders follow their task: the 9 am reminder that a due date brings (dueReminderKey)
// and the one the user asked for with "Remind me" (taskReminderKey), one of each per task whether
// it was set on the task list or on a team's page. Whenever a list of tasks is loaded the waiting
// reminders are set against it, so that a change made anywhere (on the task list, on a team's
// page, in the minutes editor, on another device) is followed: a task that is done or gone takes
// its reminders away; a due date moved moves its reminder to 9 am of the new day, one removed or
// passed takes it away, and a date that has none yet gets it; a task that moved to another index
// (an item deleted before it) keeps its reminders under its new key. A task is known within its
// meeting by its text and its owner (what its reminder shows), then by its text alone (an owner
// renamed), nearest its old place first: one whose text is found no more is gone. Ticking a task
// done takes its reminders away at once, and ticking it open again in the same run (the undo)
// gives back what that took.
//
// The reminders belong to the account that set them: a list follows only the reminders of the
// account signed in now (and takes those that name no account, kept by an older version); another
// account's wait for it untouched.

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "features/tasks/tasks_model.h"
#include "platform/notifications.h"

class AppLocalizations;

// The route of a team task's reminder: a click opens that team's page, where the task is listed.
QString teamTaskRoute(const QString& teamId);

// The tasks a list shows, and which reminders it speaks for.
struct TaskListScope {
  enum class Kind {
    // The task list: every task of the account's own meetings, done ones included. It speaks for
    // the reminders set on it and for those of any task it lists.
    Own,
    // A team's page: the open tasks of the meetings shared to the team. It speaks for the "Remind
    // me" reminders of those meetings: a task not listed is done or gone.
    Team,
  };
  Kind kind = Kind::Own;
  // The team's meetings (Team only).
  QSet<QString> meetings;
};

// The change that makes the waiting reminders follow the tasks: keys to cancel, reminders to time.
struct TaskReminderPlan {
  QStringList cancel;
  QList<ScheduledNotification> schedule;
  bool isEmpty() const { return cancel.isEmpty() && schedule.isEmpty(); }
};

// What the task reminders among `waiting` that `scope` speaks for need so that they follow
// `tasks` (the whole list as the service sent it) at `now`, for the account `account`; other
// reminders (the self space's, the app's own prompts, another account's) are left alone.
TaskReminderPlan followTasks(const QList<ScheduledNotification>& waiting, const QList<TaskRef>& tasks,
                             const TaskListScope& scope, const QDateTime& now, const AppLocalizations& l10n,
                             const QString& account);

// Makes the waiting reminders of `notifications` follow a loaded list, for the account signed in
// now; never fails (what cannot be changed now is tried again at the next load).
QCoro::Task<> reconcileTaskReminders(Notifications& notifications, QList<TaskRef> tasks, TaskListScope scope,
                                     QDateTime now, std::shared_ptr<const AppLocalizations> l10n);

// The task's done changed (and the service took it): done takes its reminders away, open again
// gives back what its done took in this run. Never fails.
QCoro::Task<> followDone(Notifications& notifications, TaskRef task);

// The reminder a task's due date brings, once the service took the date (the task holds it, or
// none once removed): 9 am that day, or none (a date removed, or 9 am of it passed). Part of the
// save, not of the page it was made on: it finishes also when that page has closed. Answers the
// text of what could not be done (notifications off, no notification service, the reminder not
// kept), or none.
QCoro::Task<std::optional<QString>> followDueDate(Notifications& notifications, TaskRef task, QDateTime now,
                                                  std::shared_ptr<const AppLocalizations> l10n);
