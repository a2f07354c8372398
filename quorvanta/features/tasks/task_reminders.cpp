#include "features/tasks/task_reminders.h"

#include <QHash>
#include <QSet>

#include <cstdio>
#include <exception>
#include <optional>

#include "features/tasks/reminder_sheet.h"
#include "l10n/l10n.h"

namespace {

const QString kTasksRoute = QStringLiteral("tasks");
const QString kDuePrefix = QStringLiteral("due-");

enum class Kind { Due, Remind };

// A reminder of the task list, read from its key ("due-" for a due date's, then the meeting id, "-"
// and the index).
struct Waiting {
  ScheduledNotification notification;
  Kind kind = Kind::Remind;
  QString taskKey;  // the key without "due-": the meeting id, "-" and the index
  QString meetingId;
};

std::optional<Waiting> taskReminderOf(const ScheduledNotification& n) {
  if (n.text.route != kTasksRoute || n.prompt || n.daily) return std::nullopt;
  Waiting w{n, Kind::Remind, n.key, QString()};
  if (w.taskKey.startsWith(kDuePrefix)) {
    w.kind = Kind::Due;
    w.taskKey = w.taskKey.mid(kDuePrefix.size());
  }
  const qsizetype dash = w.taskKey.lastIndexOf(QLatin1Char('-'));
  if (dash <= 0) return std::nullopt;
  w.meetingId = w.taskKey.left(dash);
  return w;
}

bool sameText(const NotificationText& a, const NotificationText& b) {
  return a.title == b.title && a.body == b.body && a.route == b.route;
}

QString keyOf(Kind kind, const qv::Task& task) {
  return kind == Kind::Due ? dueReminderKey(task) : taskReminderKey(task);
}

// What ticking a task done took away in this run, by the task's key, for ticking it open again.
QHash<QString, QList<ScheduledNotification>>& takenByDone() {
  static QHash<QString, QList<ScheduledNotification>> taken;
  return taken;
}

}  // namespace

TaskReminderPlan followTasks(const QList<ScheduledNotification>& waiting, const QList<TaskRef>& tasks,
                             const QDateTime& now, const AppLocalizations& l10n) {
  QList<Waiting> reminders;
  for (const ScheduledNotification& n : waiting)
    if (auto w = taskReminderOf(n)) reminders.append(*w);
  QHash<QString, TaskRef> byKey;
  for (const TaskRef& task : tasks) byKey.insert(taskReminderKey(*task), task);

  // Which task each reminder belongs to: the task at its key that shows its text, else a task of
  // its meeting that shows its text (it moved to another index: an item before it was deleted). A
  // task whose text no task of its meeting shows any more is gone (deleted, or written anew in the
  // minutes editor): its reminder goes rather than come with another task's words. A task takes at
  // most one reminder of each kind.
  QList<TaskRef> bound(reminders.size());
  QSet<QString> claimed[2];
  const auto claim = [&](qsizetype i, const TaskRef& task) {
    bound[i] = task;
    claimed[int(reminders[i].kind)].insert(taskReminderKey(*task));
  };
  const auto unclaimed = [&](qsizetype i, const TaskRef& task) {
    return !claimed[int(reminders[i].kind)].contains(taskReminderKey(*task));
  };
  for (qsizetype i = 0; i < reminders.size(); ++i) {
    const TaskRef task = byKey.value(reminders[i].taskKey);
    if (task && taskTitle(l10n, *task) == reminders[i].notification.text.title && unclaimed(i, task)) claim(i, task);
  }
  for (qsizetype i = 0; i < reminders.size(); ++i) {
    if (bound[i]) continue;
    for (const TaskRef& task : tasks) {
      if (task->meetingId != reminders[i].meetingId || !task->idx) continue;
      if (taskTitle(l10n, *task) != reminders[i].notification.text.title || !unclaimed(i, task)) continue;
      claim(i, task);
      break;
    }
  }

  TaskReminderPlan plan;
  for (qsizetype i = 0; i < reminders.size(); ++i) {
    const ScheduledNotification& old = reminders[i].notification;
    const TaskRef& task = bound[i];
    if (!task || task->done) {
      plan.cancel.append(old.key);
      continue;
    }
    QDateTime at = old.at;
    if (reminders[i].kind == Kind::Due) {
      const QDate due = QDate::fromString(task->dueDate.value_or(QString()), QStringLiteral("yyyy-MM-dd"));
      const std::optional<QDateTime> nine = due.isValid() ? dueReminderAt(now, due) : std::nullopt;
      if (!nine) {
        plan.cancel.append(old.key);
        continue;
      }
      at = *nine;
    }
    const QString key = keyOf(reminders[i].kind, *task);
    const NotificationText text = taskReminderText(l10n, *task, kTasksRoute);
    if (key == old.key && at == old.at && sameText(text, old.text)) continue;
    if (key != old.key) plan.cancel.append(old.key);
    plan.schedule.append(Notifier::reminder(key, at, text));
  }
  return plan;
}

QCoro::Task<> reconcileTaskReminders(QList<TaskRef> tasks, QDateTime now,
                                     std::shared_ptr<const AppLocalizations> l10n) {
  try {
    const QList<ScheduledNotification> waiting = co_await Notifier::scheduled();
    const TaskReminderPlan plan = followTasks(waiting, tasks, now, *l10n);
    if (plan.isEmpty()) co_return;
    co_await Notifier::change(plan.cancel, plan.schedule);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Quorvanta: the task reminders could not follow their tasks: %s.\n", e.what());
  }
}

QCoro::Task<> followDone(TaskRef task) {
  const QString taskKey = taskReminderKey(*task);
  try {
    if (!task->done) {
      const QList<ScheduledNotification> taken = takenByDone().take(taskKey);
      if (!taken.isEmpty()) co_await Notifier::change({}, taken);
      co_return;
    }
    QList<ScheduledNotification> taken;
    QStringList keys;
    for (const ScheduledNotification& n : co_await Notifier::scheduled()) {
      const std::optional<Waiting> w = taskReminderOf(n);
      if (!w || w->taskKey != taskKey) continue;
      taken.append(n);
      keys.append(n.key);
    }
    if (keys.isEmpty()) co_return;
    co_await Notifier::change(keys, {});
    takenByDone().insert(taskKey, taken);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Quorvanta: the task's reminders could not follow it: %s.\n", e.what());
  }
}
