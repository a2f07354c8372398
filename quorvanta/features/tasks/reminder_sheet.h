#pragma once
// Picking a day and a time, and the "Remind me" flow that the task list, the self space and a
// team's tasks share: a day from today to a year ahead, a time starting at the next full hour, a
// local reminder under a text key.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <QJsonObject>
#include <QList>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/bound_task.h"
#include "platform/notifications.h"

class AppLocalizations;
class QWidget;
namespace qv {
struct Task;
}  // namespace qv

// The days a date picker offers and the day it starts on.
struct DateBounds {
  QDate initial;
  QDate first;
  QDate last;
};

// A dialog with a calendar limited to the bounds; the picked day, or none when cancelled. The dialog
// and its calendar are named by what the day is for: `name`, or "Set due date" by default.
QCoro::Task<std::optional<QDate>> openDatePicker(QWidget* anchor, DateBounds bounds,
                                                 std::optional<QString> name = std::nullopt);
// A dialog with a time of day starting at `initial`; the picked time, or none when cancelled.
QCoro::Task<std::optional<QTime>> openTimePicker(QWidget* anchor, QTime initial);

// The reminder's day picker: from `now` to `now` + 365 days, starting at `now`.
DateBounds reminderDateBounds(const QDateTime& now);
// The time picker's start: the next full hour (23:40 gives 0:00).
QTime nextFullHour(const QDateTime& now);
// The reminder's moment: the day at the time, local; none when it is not after `now`.
std::optional<QDateTime> reminderMoment(const QDateTime& now, QDate day, QTime time);
// "Reminder set for <medium date>, <time>." in the catalogue's language; with `whileOpen` (the
// program cannot stay in the notification area after its window closes) it adds that the reminder
// shows while Quorvanta is open.
QString reminderSetText(const AppLocalizations& l10n, const QDateTime& when, bool whileOpen = false);

// What a delivered task reminder shows: the task's text (`taskFallback`), and "From "<meeting>""
// followed by " · " and the owner unless there is none or it is "Unassigned"; a click opens
// `route`.
NotificationText taskReminderText(const AppLocalizations& l10n, const qv::Task& task, const QString& route);
// The same for a task as the service sent it (a team's task).
NotificationText taskReminderText(const AppLocalizations& l10n, const QJsonObject& task, const QString& route);
// What a delivered reminder of the self space shows: the item's text (`toDoFallback` for a to-do,
// `reminderFallback` for a reminder) and "From your Self notes"; a click opens the self space.
NotificationText selfReminderText(const AppLocalizations& l10n, bool todo, const QString& text);

// What a team's page needs of the tasks' reminders: the route a click on a team task's reminder
// opens (that team's page), and bringing the reminders of the team's meetings in line with its open
// tasks (as the task list does for its own), as the service listed them.
QString teamTaskReminderRoute(const QString& teamId);
void followTeamTaskReminders(Notifications& notifications, const QSet<QString>& teamMeetings,
                             const QList<QJsonObject>& openTasks, const QDateTime& now,
                             std::shared_ptr<const AppLocalizations> l10n);

// The whole flow: the pickers, `pickFutureTime` for a moment in the past, else a reminder under
// `key` showing `text`, and its answer as a message (saying when the reminder shows only while the
// program is open): also when no notification service answers (`noNotificationService`) or the
// reminder could not be kept (`couldNotSaveTryAgain`). `clock` gives the current local time (the
// system's when empty). Bound to `anchor`: once it has gone, nothing more is asked or shown (a
// reminder already handed over is still set).
BoundTask<> openReminderSheet(QWidget* anchor, QString key, std::function<QDateTime()> clock = {},
                              NotificationText text = {});
