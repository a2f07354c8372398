/*
 * Turns the loaded tasks into what a list shows, shares and schedules. Owner identity comes from
 * ownerKey alone, so the chips, the row filter and an owner's shared text group tasks alike. Apart
 * from done, due dates are read together with their spoken words, which lets a task without a
 * stored date still be sorted and labelled. The functions keep no state and change no task;
 * several take the current time from the caller, while sorting and sharing read today's date
 * themselves.
 */
#include "features/tasks/tasks_model.h"

#include <algorithm>

#include "l10n/bidi_text.h"
#include "l10n/due_dates.h"
#include "l10n/l10n.h"
#include "l10n/whatsapp_text.h"

namespace {

// A start instant as "d MMM" in local time; empty when it does not parse.
QString startDay(const qv::Task& task, const QString& localeName) {
  const auto instant = task.startedAt ? parseInstant(*task.startedAt) : std::nullopt;
  // The day is the local one: a start at 22:30 UTC on 3 May reads as 4 May at UTC+2.
  if (!instant) return {};
  return formatDatePattern(QStringLiteral("d MMM"), instant->toLocalTime(), localeName);
}

}  // namespace

OwnerKey ownerKey(const qv::Task& task) {
  // Tested before the name, so a generic speaker's task joins the unnamed group even when it
  // carries an owner text.
  if (task.ownerGeneric) return OwnerKey::unnamed();
  return OwnerKey::named(task.owner.value_or(kOwnerUnassigned));
}

QList<OwnerKey> ownerChips(const QList<TaskRef>& tasks) {
  QList<OwnerKey> keys;
  for (const TaskRef& task : tasks)
    if (!keys.contains(ownerKey(*task))) keys << ownerKey(*task);
  // Unnamed speakers sort by that phrase, as their chip read before it was translated.
  const auto sortName = [](const OwnerKey& key) {
    return (key.isNamed() ? key.name : QStringLiteral("Unnamed speakers")).toLower();
  };
  std::stable_sort(keys.begin(), keys.end(),
                   [&](const OwnerKey& a, const OwnerKey& b) { return sortName(a) < sortName(b); });
  // Put in front only after sorting, or an owner such as "Aaron" would come before it.
  keys.prepend(OwnerKey::all());
  return keys;
}

QString ownerChipLabel(const AppLocalizations& l10n, const OwnerKey& key) {
  switch (key.kind) {
    case OwnerKey::Kind::all: return l10n.chipAll();
    case OwnerKey::Kind::unnamed: return l10n.unnamedSpeakers();
    case OwnerKey::Kind::named: break;
  }
  return key.name;
}

QList<TaskRef> visibleTasks(const QList<TaskRef>& tasks, const OwnerKey& ownerChip, bool showDone, ListSort sort) {
  QList<TaskRef> rows;
  for (const TaskRef& task : tasks) {
    if (ownerChip.kind != OwnerKey::Kind::all && ownerKey(*task) != ownerChip) continue;
    if (!showDone && task->done) continue;
    rows << task;
  }
  return sortItems<TaskRef>(
      rows, sort, [](const TaskRef& task) { return task->startedAt; },
      [today = QDate::currentDate()](const TaskRef& task) -> std::optional<QString> {
        // Ordered by the day its label tells, also when only its words give one.
        const std::optional<QDate> day = dueDay(task->dueDate, task->due, today);
        // Year first and zero-padded, the text sorts as the date does: "2025-02-09" comes before
        // "2025-02-10".
        return day ? std::optional<QString>(day->toString(QStringLiteral("yyyy-MM-dd"))) : std::nullopt;
      });
}

DueInfo taskDueInfo(const qv::Task& task, const QDateTime& now) {
  return taskDue(task.dueDate, task.due, task.done, now);
}

TaskSubtitle taskSubtitle(const AppLocalizations& l10n, const qv::Task& task, bool underAll, const QDateTime& now) {
  TaskSubtitle subtitle;
  const QString dash = QStringLiteral(" — ");
  // The owner is told only where rows of several owners mix; under one owner's chip it would
  // repeat on every row.
  if (task.owner && underAll) subtitle.owner = isolate(*task.owner) + dash;
  const DueInfo due = taskDueInfo(task, now);
  if (due.label) subtitle.due = isolate(*due.label) + dash;
  subtitle.overdue = due.overdue;
  subtitle.meeting = task.meetingTitle ? isolate(*task.meetingTitle) : l10n.meetingFallbackTitle();
  const QString day = startDay(task, l10n.localeName);
  if (!day.isEmpty()) subtitle.meeting += QStringLiteral(" · ") + day;
  return subtitle;
}

QString taskTitle(const AppLocalizations& l10n, const qv::Task& task) {
  return task.task.value_or(l10n.taskFallback());
}

QString taskShareText(const AppLocalizations& l10n, const qv::Task& task) {
  QStringList lines{taskTitle(l10n, task)};
  if (task.owner) lines << l10n.taskShareOwner(isolate(*task.owner));
  if (const std::optional<QString> due = sharedDueText(task.dueDate, task.due, QDate::currentDate(), l10n))
    lines << l10n.taskShareDue(isolate(*due));
  lines << l10n.taskShareFrom(task.meetingTitle ? isolate(*task.meetingTitle) : l10n.aMeetingFallback());
  return lines.join(QLatin1Char('\n'));
}

QString ownerItemsText(const AppLocalizations& l10n, const QString& owner, const QList<TaskRef>& tasks) {
  QList<OwnerTaskLine> mine;
  for (const TaskRef& task : tasks) {
    // Comparing keys rather than the owner field lets "Unassigned" gather the tasks that have no
    // owner, and leaves out generic speakers' tasks.
    if (ownerKey(*task) != OwnerKey::named(owner)) continue;
    mine << OwnerTaskLine{task->task.value_or(QString()), task->done,
                          sharedDueText(task->dueDate, task->due, QDate::currentDate(), l10n).value_or(QString()),
                          task->meetingTitle.value_or(QString()), startDay(*task, l10n.localeName)};
  }
  return formatOwnerTasksWhatsapp(owner, mine);
}

QString taskReminderKey(const qv::Task& task) {
  // Meeting "m7" with index 3 gives "m7-3". The key follows the position, so a task whose index
  // changes gets another key.
  return task.meetingId + QLatin1Char('-') + (task.idx ? QString::number(*task.idx) : QString());
}

QString dueReminderKey(const qv::Task& task) { return QStringLiteral("due-") + taskReminderKey(task); }

std::optional<QDateTime> dueReminderAt(const QDateTime& now, const QDate& due) {
  const QDateTime at(due, QTime(9, 0), now.timeZone());
  // At exactly 9:00 on the due day there is already none; at 8:59 the reminder is still a minute
  // ahead.
  if (at <= now) return std::nullopt;
  return at;
}

DateBounds dueDateBounds(const QDateTime& now, const qv::Task& task) {
  DateBounds bounds{now.date(), now.date(), now.addDays(730).date()};
  const std::optional<QDate> due = dueDay(task.dueDate, task.due, now.date());
  // Midnight of today is never after now, so a task due today or earlier leaves the picker
  // starting at today.
  if (due && QDateTime(*due, QTime(0, 0)) > now) bounds.initial = *due;
  return bounds;
}
