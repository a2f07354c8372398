#include "features/tasks/tasks_model.h"

#include <QJsonValue>

#include <algorithm>

#include "features/tasks/tasks_links.h"
#include "l10n/bidi_text.h"
#include "l10n/l10n.h"

namespace {

QString text(const QJsonObject& item, const char* key) { return item.value(QLatin1String(key)).toString(); }
bool has(const QJsonObject& item, const char* key) { return item.value(QLatin1String(key)).isString(); }

// A start instant as "d MMM" in local time; empty when it does not parse.
QString startDay(const QJsonObject& task, const QString& localeName) {
  const auto instant = parseInstant(text(task, "started_at"));
  if (!has(task, "started_at") || !instant) return {};
  return formatDatePattern(QStringLiteral("d MMM"), instant->toLocalTime(), localeName);
}

}  // namespace

QString ownerKey(const QJsonObject& task) {
  if (task.value(QStringLiteral("owner_generic")).toBool()) return kOwnerUnnamed;
  return has(task, "owner") ? text(task, "owner") : kOwnerUnassigned;
}

QStringList ownerChips(const QList<TaskRef>& tasks) {
  QStringList keys;
  for (const TaskRef& task : tasks)
    if (!keys.contains(ownerKey(*task))) keys << ownerKey(*task);
  std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
  keys.prepend(kOwnerAll);
  return keys;
}

QString ownerChipLabel(const AppLocalizations& l10n, const QString& key) {
  if (key == kOwnerAll) return l10n.chipAll();
  if (key == kOwnerUnnamed) return l10n.unnamedSpeakers();
  return key;
}

QList<TaskRef> visibleTasks(const QList<TaskRef>& tasks, const QString& ownerChip, bool showDone, ListSort sort) {
  QList<TaskRef> rows;
  QList<QJsonObject> records;
  for (const TaskRef& task : tasks) {
    if (ownerChip != kOwnerAll && ownerKey(*task) != ownerChip) continue;
    if (!showDone && task->value(QStringLiteral("done")).toBool()) continue;
    rows << task;
    records << *task;
  }
  QList<TaskRef> sorted;
  for (qsizetype i : sortedPositions(records, sort)) sorted << rows[i];
  return sorted;
}

TaskSubtitle taskSubtitle(const AppLocalizations& l10n, const QJsonObject& task, bool underAll, const QDateTime& now) {
  TaskSubtitle subtitle;
  const QString dash = QStringLiteral(" — ");
  if (has(task, "owner") && underAll) subtitle.owner = isolate(text(task, "owner")) + dash;
  const DueInfo due = taskDue(task, now);
  if (due.label) subtitle.due = isolate(*due.label) + dash;
  subtitle.overdue = due.overdue;
  subtitle.meeting = has(task, "meeting_title") ? isolate(text(task, "meeting_title")) : l10n.meetingFallbackTitle();
  const QString day = startDay(task, l10n.localeName);
  if (!day.isEmpty()) subtitle.meeting += QStringLiteral(" · ") + day;
  return subtitle;
}

QString taskTitle(const AppLocalizations& l10n, const QJsonObject& task) {
  return has(task, "task") ? text(task, "task") : l10n.taskFallback();
}

QString taskShareText(const AppLocalizations& l10n, const QJsonObject& task) {
  QStringList lines{taskTitle(l10n, task)};
  if (has(task, "owner")) lines << l10n.taskShareOwner(isolate(text(task, "owner")));
  if (has(task, "due")) lines << l10n.taskShareDue(isolate(text(task, "due")));
  lines << l10n.taskShareFrom(has(task, "meeting_title") ? isolate(text(task, "meeting_title"))
                                                         : l10n.aMeetingFallback());
  return lines.join(QLatin1Char('\n'));
}

QString ownerItemsText(const AppLocalizations& l10n, const QString& owner, const QList<TaskRef>& tasks) {
  QList<QJsonObject> mine;
  for (const TaskRef& task : tasks)
    if (ownerKey(*task) == owner) mine << *task;
  const QString localeName = l10n.localeName;
  return ownerTasksMessage([localeName](const QJsonObject& task) { return startDay(task, localeName); }, owner, mine);
}

QString taskReminderKey(const QJsonObject& task) {
  return text(task, "meeting_id") + QLatin1Char('-') + task.value(QStringLiteral("idx")).toVariant().toString();
}

DateBounds dueDateBounds(const QDateTime& now, const QJsonObject& task) {
  DateBounds bounds{now.date(), now.date(), now.addDays(730).date()};
  const QDate due = QDate::fromString(text(task, "due_date"), QStringLiteral("yyyy-MM-dd"));
  if (due.isValid() && QDateTime(due, QTime(0, 0)) > now) bounds.initial = due;
  return bounds;
}
