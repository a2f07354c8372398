/*
 * Asks the user for a day and then a time, turns the two into one moment and has a reminder set
 * for it, then tells in a message how that went. Both pickers put an editor into the same small
 * dialog and give no value when it is cancelled, which ends the flow quietly. The plain functions
 * between them work out the date limits, the suggested hour, the check against the present and the
 * wording; they take the present as an argument and never read the clock themselves. The end of
 * the code hands a team's open tasks to the reconciling of their reminders.
 */
#include "features/tasks/reminder_sheet.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <unicode/datefmt.h>
#include <unicode/timezone.h>

#include <memory>

#include "api/models/task.h"
#include "core/async.h"
#include "core/bound_task.h"
#include "features/app_context.h"
#include "features/tasks/task_reminders.h"
#include "l10n/l10n.h"
#include "platform/notifications.h"
#include "store/reminder_store.h"
#include "ui/kit.h"

namespace {

// A dialog around one editor, closed by the filled button with the editor's value as it is then.
template <typename R, typename Read>
ui::ResultDialog<R>* pickerDialog(QWidget* anchor, QWidget* editor, Read read) {
  const auto texts = l10n(anchor);
  auto* dialog = new ui::ResultDialog<R>(anchor);
  dialog->setAccessibleName(editor->accessibleName());  // the picker has no heading: named by what it picks
  dialog->setContent(editor);
  dialog->addCancelButton(texts->cancel());
  ui::Button* save = dialog->appendButton(texts->save(), ui::Button::Variant::Filled);
  // `read` runs at the click, not when the dialog is built, so edits made while it is open count.
  QObject::connect(save, &ui::Button::clicked, dialog, [dialog, read] { dialog->done(read()); });
  dialog->setInitialFocus(editor);
  return dialog;
}

// The day in the locale's medium date format ("Dec 14, 2026" in English).
QString mediumDate(QDate day, const QString& localeName) {
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale(localeName.toLatin1().constData())));
  if (!format) return QLocale(localeName).toString(day, QLocale::ShortFormat);
  // The format takes ownership of the zone it is given, while getGMT() returns ICU's shared one,
  // hence the clone.
  format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
  icu::UnicodeString out;
  // Noon UTC read back in GMT stays on `day` whatever the computer's time zone; in a local zone
  // the printed date could slip to a neighbouring day.
  format->format(UDate(QDateTime(day, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()), out);
  // Both sides hold UTF-16 units. The buffer need not end in a null, so the length goes along.
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

}  // namespace

QCoro::Task<std::optional<QDate>> openDatePicker(QWidget* anchor, DateBounds bounds, std::optional<QString> name) {
  auto* calendar = new QCalendarWidget;
  calendar->setMinimumDate(bounds.first);
  calendar->setMaximumDate(bounds.last);
  calendar->setSelectedDate(bounds.initial);
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar->setAccessibleName(name.value_or(l10n(anchor)->setDueDate()));
  // The table of days inside is what the keyboard and a reader are on.
  if (auto* days = calendar->findChild<QTableView*>()) days->setAccessibleName(calendar->accessibleName());
  // Its month buttons show only an arrow.
  if (auto* back = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
    back->setAccessibleName(l10n(anchor)->previousMonth());
  if (auto* on = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
    on->setAccessibleName(l10n(anchor)->nextMonth());
  // The calendar goes with the dialog: its choice is read when the dialog closes, never later.
  const auto read = [calendar] { return calendar->selectedDate(); };
  auto* dialog = pickerDialog<QDate>(anchor, calendar, read);
  // Enter or a double click on a day finishes the dialog with that day, without the save button.
  QObject::connect(calendar, &QCalendarWidget::activated, dialog, [dialog, read] { dialog->done(read()); });
  const std::optional<QDate> day = co_await dialog->exec();
  if (!day || !day->isValid()) co_return std::nullopt;
  co_return day;
}

QCoro::Task<std::optional<QTime>> openTimePicker(QWidget* anchor, QTime initial) {
  auto* edit = new QTimeEdit(initial);
  // A short format has no seconds, in line with reminderMoment, which drops them.
  edit->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
  edit->setAccessibleName(l10n(anchor)->timeLabel());
  ui::setTextStyle(edit, ui::TextStyle::HeadlineSmall);
  // The field goes with the dialog: its time is read when the dialog closes, never later.
  auto* dialog = pickerDialog<QTime>(anchor, edit, [edit] { return edit->time(); });
  const std::optional<QTime> time = co_await dialog->exec();
  if (!time || !time->isValid()) co_return std::nullopt;
  co_return time;
}

DateBounds reminderDateBounds(const QDateTime& now) {
  // The choice starts on today, which is also the earliest day, and ends 365 days on. With a 29
  // February in between, that is one date short of a year: 10 March 2027 gives 9 March 2028.
  return {now.date(), now.date(), now.addSecs(365LL * 24 * 3600).date()};
}

// 14:20 gives 15:00, and so does 14:00 give 15:00. The remainder turns 23:40 into 0:00, since
// QTime(24, 0) would be invalid.
QTime nextFullHour(const QDateTime& now) { return QTime((now.time().hour() + 1) % 24, 0); }

std::optional<QDateTime> reminderMoment(const QDateTime& now, QDate day, QTime time) {
  // Seconds are cut off before the comparison: at 14:20:30 a choice of 14:20 becomes 14:20:00 and
  // is refused, while 14:21 passes. A moment equal to `now` is refused too.
  const QDateTime when(day, QTime(time.hour(), time.minute()));
  if (when <= now) return std::nullopt;
  return when;
}

QString reminderSetText(const AppLocalizations& l10n, const QDateTime& when, bool whileOpen) {
  // Day and time are both written in the locale of the texts, so they match the sentence around
  // them.
  const QString day = mediumDate(when.date(), l10n.localeName);
  const QString time = QLocale(l10n.localeName).toString(when.time(), QLocale::ShortFormat);
  return whileOpen ? l10n.reminderSetWhileOpen(day, time) : l10n.reminderSetFor(day, time);
}

NotificationText taskReminderText(const AppLocalizations& l10n, const qv::Task& task, const QString& route) {
  QString body = l10n.taskReminderFrom(task.meetingTitle.value_or(l10n.aMeetingFallback()));
  // "Unassigned" is compared as a fixed, untranslated value of the task's data; it adds no owner
  // to the body, just as a missing owner does.
  if (task.owner && *task.owner != QLatin1String("Unassigned")) body += QStringLiteral(" · ") + *task.owner;
  return {task.task.value_or(l10n.taskFallback()), body, route};
}

NotificationText taskReminderText(const AppLocalizations& l10n, const QJsonObject& task, const QString& route) {
  return taskReminderText(l10n, qv::Task::fromJson(task), route);
}

NotificationText selfReminderText(const AppLocalizations& l10n, bool todo, const QString& text) {
  const QString title = !text.isEmpty() ? text : todo ? l10n.toDoFallback() : l10n.reminderFallback();
  return {title, l10n.fromYourSelfNotes(), QStringLiteral("self")};
}

// `key` and `text` are taken by value because they are used only after both pickers have suspended
// the coroutine.
BoundTask<> openReminderSheet(QWidget* anchor, QString key, std::function<QDateTime()> clock, NotificationText text) {
  const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
  const auto day = co_await openDatePicker(anchor, reminderDateBounds(now), l10n(anchor)->remindMe());
  if (!day) co_return;
  const auto time = co_await openTimePicker(anchor, nextFullHour(now));
  if (!time) co_return;
  const auto when = reminderMoment(now, *day, *time);
  if (!when) {
    ui::showMessage(anchor, l10n(anchor)->pickFutureTime());
    co_return;
  }
  bool set = false;
  try {
    // A result of false is no exception: it leads to the message that notifications are off for
    // the app. The two exceptions below have messages of their own.
    set = co_await AppContext::of(anchor).notifications->remind(key, *when, text);
  } catch (const NotificationsUnavailable&) {
    ui::showMessage(anchor, l10n(anchor)->noNotificationService());
    co_return;
  } catch (const ReminderFileError&) {
    ui::showMessage(anchor, l10n(anchor)->couldNotSaveTryAgain());
    co_return;
  }
  const auto texts = l10n(anchor);
  const bool whileOpen = !AppContext::of(anchor).notifications->remindersOutliveWindow();
  ui::showMessage(anchor, set ? reminderSetText(*texts, *when, whileOpen) : texts->notificationsOffForApp());
}

QString teamTaskReminderRoute(const QString& teamId) { return teamTaskRoute(teamId); }

void followTeamTaskReminders(Notifications& notifications, const QSet<QString>& teamMeetings,
                             const QList<QJsonObject>& openTasks, const QDateTime& now,
                             std::shared_ptr<const AppLocalizations> l10n) {
  TaskListScope scope{TaskListScope::Kind::Team, teamMeetings};
  QList<TaskRef> tasks;
  for (const QJsonObject& task : openTasks) tasks.append(std::make_shared<qv::Task>(qv::Task::fromJson(task)));
  // Nothing waits for this work: the function returns without its outcome, and the task list and
  // scope are moved into it.
  spawn(reconcileTaskReminders(notifications, std::move(tasks), std::move(scope), now, std::move(l10n)));
}
