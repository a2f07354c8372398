#pragma once
// The task list's logic without widgets: owner keys and chips, the visible rows, a row's
// subtitle, the texts a task is shared with, and the due-date picker's bounds.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "api/models/task.h"
#include "features/tasks/reminder_sheet.h"
#include "features/tasks/sort_menu_sheet.h"

class AppLocalizations;

// One task of the list, shared by its row, its sheet and the actions that change it in place.
using TaskRef = std::shared_ptr<qv::Task>;

// Whose tasks a chip shows: every owner's, the unnamed speakers', or one named owner's. A name is
// only ever a name: an owner called "All" or "Unnamed speakers" is an owner like any other.
struct OwnerKey {
  enum class Kind { all, unnamed, named };
  Kind kind = Kind::all;
  QString name;  // the owner, for a named one

  static OwnerKey all() { return {}; }
  static OwnerKey unnamed() { return {Kind::unnamed, {}}; }
  static OwnerKey named(const QString& name) { return {Kind::named, name}; }
  bool isNamed() const { return kind == Kind::named; }
  bool operator==(const OwnerKey&) const = default;
};

// The owner a task without one is listed under, as the service names it.
inline const QString kOwnerUnassigned = QStringLiteral("Unassigned");

// Unnamed for an unnamed speaker's task, else the owner, else "Unassigned".
OwnerKey ownerKey(const qv::Task& task);
// All, then the distinct owner keys of every task, ordered by their lower-cased names.
QList<OwnerKey> ownerChips(const QList<TaskRef>& tasks);
// The label of an owner chip.
QString ownerChipLabel(const AppLocalizations& l10n, const OwnerKey& key);
// The rows shown: the chip's owner (every owner for all), open ones unless `showDone`, sorted.
QList<TaskRef> visibleTasks(const QList<TaskRef>& tasks, const OwnerKey& ownerChip, bool showDone, ListSort sort);

// The pieces of a row's subtitle.
struct TaskSubtitle {
  QString owner;               // "<owner> — " under the "All" chip, else empty
  std::optional<QString> due;  // the due label followed by " — "
  bool overdue = false;
  QString meeting;  // the meeting title, " · " and its day when known
  QString text() const { return owner + due.value_or(QString()) + meeting; }
};
TaskSubtitle taskSubtitle(const AppLocalizations& l10n, const qv::Task& task, bool underAll, const QDateTime& now);

// The task as lines for a notes or reminders app.
QString taskShareText(const AppLocalizations& l10n, const qv::Task& task);
// The task's text, or `taskFallback`.
QString taskTitle(const AppLocalizations& l10n, const qv::Task& task);
// The messaging-app text of one named owner's items, every task of that owner in the loaded order.
QString ownerItemsText(const AppLocalizations& l10n, const QString& owner, const QList<TaskRef>& tasks);
// The key of a task's reminder: the meeting id, "-" and the index (nothing after the "-" for a task
// without one).
QString taskReminderKey(const qv::Task& task);
// The key of the reminder that a due date brings ("due-" and the task's reminder key), apart from
// the one the user sets with "Remind me".
QString dueReminderKey(const qv::Task& task);
// When a task due on `due` is reminded of: 9 am that day (local time), none once that has passed.
std::optional<QDateTime> dueReminderAt(const QDateTime& now, const QDate& due);
// The due-date picker: today to `now` + 730 days, starting at the due date when it lies ahead.
DateBounds dueDateBounds(const QDateTime& now, const qv::Task& task);
// The task's due label and whether it is overdue, as seen at `now`.
DueInfo taskDueInfo(const qv::Task& task, const QDateTime& now);
