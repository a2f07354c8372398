#include "features/tasks/task_reminders.h"

#include <QHash>
#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

#include "features/tasks/reminder_sheet.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"
#include "store/reminder_store.h"

namespace {

const QString kTasksRoute = QStringLiteral("tasks");
const QString kTeamRoutePrefix = QStringLiteral("team/");
const QString kDuePrefix = QStringLiteral("due-");

enum class Kind { Due, Remind };

// A task's reminder, read from its key ("due-" for a due date's, then the meeting id, "-" and the
// index) and its route (the task list's, or a team page's).
struct Waiting {
  ScheduledNotification notification;
  Kind kind = Kind::Remind;
  QString taskKey;  // the key without "due-": the meeting id, "-" and the index
  QString meetingId;
  std::optional<int> idx;
};

std::optional<Waiting> taskReminderOf(const ScheduledNotification& n) {
  if (n.kind == ReminderKind::Prompt || n.daily) return std::nullopt;
  if (n.text.route != kTasksRoute && !n.text.route.startsWith(kTeamRoutePrefix)) return std::nullopt;
  Waiting w{n, Kind::Remind, n.key, QString(), std::nullopt};
  if (w.taskKey.startsWith(kDuePrefix)) {
    w.kind = Kind::Due;
    w.taskKey = w.taskKey.mid(kDuePrefix.size());
  }
  const qsizetype dash = w.taskKey.lastIndexOf(QLatin1Char('-'));
  if (dash <= 0) return std::nullopt;
  w.meetingId = w.taskKey.left(dash);
  bool whole = false;
  const int idx = w.taskKey.mid(dash + 1).toInt(&whole);
  if (whole) w.idx = idx;
  return w;
}

// A reminder of the account signed in now, or one that names none (kept by an older version).
bool ofAccount(const ScheduledNotification& n, const QString& account) {
  return n.account.isEmpty() || n.account == account;
}

bool sameText(const NotificationText& a, const NotificationText& b) {
  return a.title == b.title && a.body == b.body && a.route == b.route;
}

QString keyOf(Kind kind, const qv::Task& task) {
  return kind == Kind::Due ? dueReminderKey(task) : taskReminderKey(task);
}

// 9 am of the task's due day, while that is ahead.
std::optional<QDateTime> dueNine(const qv::Task& task, const QDateTime& now) {
  const std::optional<QDate> due = dueDay(task.dueDate, task.due, now.date());
  return due ? dueReminderAt(now, *due) : std::nullopt;
}

// What ticking a task done took away in this run, by the task's key, for ticking it open again.
QHash<QString, QList<ScheduledNotification>>& takenByDone() {
  static QHash<QString, QList<ScheduledNotification>> taken;
  return taken;
}

// The task reminders among `waiting` that `scope` speaks for, of the account `account`.
QList<Waiting> spokenFor(const QList<ScheduledNotification>& waiting, const QList<TaskRef>& tasks,
                         const TaskListScope& scope, const QString& account) {
  QSet<QString> listedMeetings;
  for (const TaskRef& task : tasks) listedMeetings.insert(task->meetingId);
  QList<Waiting> reminders;
  for (const ScheduledNotification& n : waiting) {
    const std::optional<Waiting> w = taskReminderOf(n);
    if (!w || !ofAccount(n, account)) continue;
    const bool spoken = scope.kind == TaskListScope::Kind::Own
                            ? n.text.route == kTasksRoute || listedMeetings.contains(w->meetingId)
                            : w->kind == Kind::Remind && scope.meetings.contains(w->meetingId);
    if (spoken) reminders.append(*w);
  }
  return reminders;
}

// Which task each reminder belongs to. A task is known within its meeting by what its reminder
// shows (its text, its owner, its meeting's title), else by its text alone (an owner or a title
// renamed): first the task at the reminder's key, then the one of its meeting nearest its old
// index (an item before it was deleted). Two tasks of one text for different owners keep each its
// own reminder. A task whose text no task of its meeting shows any more is gone (deleted, or
// written anew in the minutes editor): its reminder goes rather than come with another task's
// words. A task takes at most one reminder of each kind.
class ReminderBinding {
 public:
  ReminderBinding(const QList<Waiting>& reminders, const QList<TaskRef>& tasks, const AppLocalizations& l10n)
      : _reminders(reminders), _tasks(tasks), _l10n(l10n), _bound(reminders.size()) {
    for (const TaskRef& task : tasks) _byKey.insert(taskReminderKey(*task), task);
    bindAtKey(true);
    bindInMeeting(true);
    bindAtKey(false);
    bindInMeeting(false);
  }

  // The task of the reminder at `i`, or none: the task is gone.
  const TaskRef& taskOf(qsizetype i) const { return _bound[i]; }
  // Whether `task` took a reminder of `kind`.
  bool took(Kind kind, const TaskRef& task) const { return _claimed[int(kind)].contains(taskReminderKey(*task)); }

 private:
  bool open(qsizetype i, const TaskRef& task) const { return !took(_reminders[i].kind, task); }
  bool matches(qsizetype i, const TaskRef& task, bool whole) const {
    const NotificationText shown = _reminders[i].notification.text;
    const NotificationText text = taskReminderText(_l10n, *task, shown.route);
    return text.title == shown.title && (!whole || text.body == shown.body);
  }
  void bind(qsizetype i, const TaskRef& task) {
    _bound[i] = task;
    _claimed[int(_reminders[i].kind)].insert(taskReminderKey(*task));
  }
  void bindAtKey(bool whole) {
    for (qsizetype i = 0; i < _reminders.size(); ++i) {
      if (_bound[i]) continue;
      const TaskRef task = _byKey.value(_reminders[i].taskKey);
      if (task && open(i, task) && matches(i, task, whole)) bind(i, task);
    }
  }
  void bindInMeeting(bool whole) {
    for (qsizetype i = 0; i < _reminders.size(); ++i) {
      if (_bound[i]) continue;
      TaskRef nearest;
      for (const TaskRef& task : _tasks) {
        if (task->meetingId != _reminders[i].meetingId || !task->idx || !open(i, task) || !matches(i, task, whole))
          continue;
        const int from = _reminders[i].idx.value_or(0);
        if (!nearest || std::abs(*task->idx - from) < std::abs(*nearest->idx - from)) nearest = task;
      }
      if (nearest) bind(i, nearest);
    }
  }

  const QList<Waiting>& _reminders;
  const QList<TaskRef>& _tasks;
  const AppLocalizations& _l10n;
  QHash<QString, TaskRef> _byKey;
  QList<TaskRef> _bound;
  QSet<QString> _claimed[2];
};

// Adds to `plan` what a reminder needs to follow its task (none: the task is gone): it goes with a
// gone or done task, and with a due date that has passed or gone; else it is set anew when its
// key, moment, text, kind or account changed.
void follow(TaskReminderPlan& plan, const Waiting& reminder, const TaskRef& task, const QDateTime& now,
            const AppLocalizations& l10n, const QString& account) {
  const ScheduledNotification& old = reminder.notification;
  if (!task || task->done) {
    plan.cancel.append(old.key);
    return;
  }
  QDateTime at = old.at;
  ReminderKind kind = old.kind;
  if (reminder.kind == Kind::Due) {
    const std::optional<QDateTime> nine = dueNine(*task, now);
    if (!nine) {
      plan.cancel.append(old.key);
      return;
    }
    at = *nine;
    kind = ReminderKind::Dated;
  }
  const QString key = keyOf(reminder.kind, *task);
  const NotificationText text = taskReminderText(l10n, *task, old.text.route);
  if (key == old.key && at == old.at && sameText(text, old.text) && kind == old.kind && old.account == account) return;
  if (key != old.key) plan.cancel.append(old.key);
  ScheduledNotification next = Notifier::reminder(key, at, text, kind);
  next.account = account;
  plan.schedule.append(next);
}

// A due date that has no reminder yet (set in the minutes editor, on another device, or saved
// while its reminder could not be kept) gets its 9 am one.
void addMissingDue(TaskReminderPlan& plan, const QList<TaskRef>& tasks, const ReminderBinding& binding,
                   const QDateTime& now, const AppLocalizations& l10n, const QString& account) {
  for (const TaskRef& task : tasks) {
    if (task->done || !task->idx || binding.took(Kind::Due, task)) continue;
    const std::optional<QDateTime> nine = dueNine(*task, now);
    if (!nine) continue;
    ScheduledNotification added = Notifier::reminder(dueReminderKey(*task), *nine,
                                                     taskReminderText(l10n, *task, kTasksRoute), ReminderKind::Dated);
    added.account = account;
    plan.schedule.append(added);
  }
}

}  // namespace

QString teamTaskRoute(const QString& teamId) { return kTeamRoutePrefix + teamId; }

TaskReminderPlan followTasks(const QList<ScheduledNotification>& waiting, const QList<TaskRef>& tasks,
                             const TaskListScope& scope, const QDateTime& now, const AppLocalizations& l10n,
                             const QString& account) {
  const QList<Waiting> reminders = spokenFor(waiting, tasks, scope, account);
  const ReminderBinding binding(reminders, tasks, l10n);
  TaskReminderPlan plan;
  for (qsizetype i = 0; i < reminders.size(); ++i) follow(plan, reminders[i], binding.taskOf(i), now, l10n, account);
  if (scope.kind == TaskListScope::Kind::Own) addMissingDue(plan, tasks, binding, now, l10n, account);
  return plan;
}

QCoro::Task<> reconcileTaskReminders(Notifications& notifications, QList<TaskRef> tasks, TaskListScope scope,
                                     QDateTime now, std::shared_ptr<const AppLocalizations> l10n) {
  try {
    const QList<ScheduledNotification> waiting = co_await notifications.scheduled();
    const TaskReminderPlan plan = followTasks(waiting, tasks, scope, now, *l10n, notifications.account());
    if (plan.isEmpty()) co_return;
    co_await notifications.change(plan.cancel, plan.schedule);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Quorvanta: the task reminders could not follow their tasks: %s.\n", e.what());
  }
}

QCoro::Task<> followDone(Notifications& notifications, TaskRef task) {
  const QString taskKey = taskReminderKey(*task);
  try {
    if (!task->done) {
      const QList<ScheduledNotification> taken = takenByDone().take(taskKey);
      if (!taken.isEmpty()) co_await notifications.change({}, taken);
      co_return;
    }
    QList<ScheduledNotification> taken;
    QStringList keys;
    const QString account = notifications.account();
    for (const ScheduledNotification& n : co_await notifications.scheduled()) {
      const std::optional<Waiting> w = taskReminderOf(n);
      if (!w || w->taskKey != taskKey || !ofAccount(n, account)) continue;
      taken.append(n);
      keys.append(n.key);
    }
    if (keys.isEmpty()) co_return;
    co_await notifications.change(keys, {});
    takenByDone().insert(taskKey, taken);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Quorvanta: the task's reminders could not follow it: %s.\n", e.what());
  }
}

QCoro::Task<std::optional<QString>> followDueDate(Notifications& notifications, TaskRef task, QDateTime now,
                                                  std::shared_ptr<const AppLocalizations> l10n) {
  const QString key = dueReminderKey(*task);
  const std::optional<QDateTime> at = dueNine(*task, now);
  if (!at) {
    // A date removed, or moved to today after 9 am: the old day's reminder goes.
    try {
      co_await notifications.cancel(key);
    } catch (const std::exception&) {
      // A notification service that never started has nothing of it to forget.
    }
    co_return std::nullopt;
  }
  try {
    if (!co_await notifications.remind(key, *at, taskReminderText(*l10n, *task, kTasksRoute), ReminderKind::Dated))
      co_return l10n->notificationsOffForApp();
  } catch (const NotificationsUnavailable&) {
    co_return l10n->noNotificationService();
  } catch (const ReminderFileError&) { co_return l10n->couldNotSaveTryAgain(); }
  co_return std::nullopt;
}
