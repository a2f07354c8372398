#include "features/tasks/reminder_sheet.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <unicode/datefmt.h>
#include <unicode/timezone.h>

#include <memory>

#include "core/async.h"
#include "l10n/l10n.h"
#include "platform/notifications.h"
#include "ui/kit.h"

namespace {

// A dialog around one editor, closed with true by the filled button.
ui::Dialog* pickerDialog(QWidget* anchor, QWidget* editor) {
  const auto texts = l10n(anchor);
  auto* dialog = new ui::Dialog(anchor);
  dialog->setContent(editor);
  dialog->addButton(texts->cancel(), false);
  dialog->addButton(texts->save(), true, ui::Button::Variant::Filled);
  dialog->setInitialFocus(editor);
  return dialog;
}

// The day in the locale's medium date format ("Dec 14, 2026" in English).
QString mediumDate(QDate day, const QString& localeName) {
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale(localeName.toLatin1().constData())));
  if (!format) return QLocale(localeName).toString(day, QLocale::ShortFormat);
  format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
  icu::UnicodeString out;
  format->format(UDate(QDateTime(day, QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()), out);
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

}  // namespace

QCoro::Task<std::optional<QDate>> openDatePicker(QWidget* anchor, DateBounds bounds) {
  auto* calendar = new QCalendarWidget;
  calendar->setMinimumDate(bounds.first);
  calendar->setMaximumDate(bounds.last);
  calendar->setSelectedDate(bounds.initial);
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar->setAccessibleName(l10n(anchor)->setDueDate());
  auto* dialog = pickerDialog(anchor, calendar);
  QObject::connect(calendar, &QCalendarWidget::activated, dialog, [dialog] { dialog->done(true); });
  // The calendar goes with the dialog; its choice is kept as it changes.
  QDate day = calendar->selectedDate();
  QObject::connect(calendar, &QCalendarWidget::selectionChanged, calendar,
                   [&day, calendar] { day = calendar->selectedDate(); });
  const bool ok = (co_await dialog->exec()).toBool();
  if (!ok || !day.isValid()) co_return std::nullopt;
  co_return day;
}

QCoro::Task<std::optional<QTime>> openTimePicker(QWidget* anchor, QTime initial) {
  auto* edit = new QTimeEdit(initial);
  edit->setDisplayFormat(QLocale().timeFormat(QLocale::ShortFormat));
  edit->setAccessibleName(l10n(anchor)->timeLabel());
  ui::setTextStyle(edit, ui::TextStyle::HeadlineSmall);
  auto* dialog = pickerDialog(anchor, edit);
  // The field goes with the dialog; its time is kept as it changes.
  QTime time = edit->time();
  QObject::connect(edit, &QTimeEdit::timeChanged, edit, [&time](QTime changed) { time = changed; });
  const bool ok = (co_await dialog->exec()).toBool();
  if (!ok || !time.isValid()) co_return std::nullopt;
  co_return time;
}

DateBounds reminderDateBounds(const QDateTime& now) {
  return {now.date(), now.date(), now.addSecs(365LL * 24 * 3600).date()};
}

QTime nextFullHour(const QDateTime& now) { return QTime((now.time().hour() + 1) % 24, 0); }

std::optional<QDateTime> reminderMoment(const QDateTime& now, QDate day, QTime time) {
  const QDateTime when(day, QTime(time.hour(), time.minute()));
  if (when <= now) return std::nullopt;
  return when;
}

QString reminderSetText(const AppLocalizations& l10n, const QDateTime& when) {
  return l10n.reminderSetFor(mediumDate(when.date(), l10n.localeName),
                             QLocale(l10n.localeName).toString(when.time(), QLocale::ShortFormat));
}

QCoro::Task<> openReminderSheet(QWidget* anchor, QString key, std::function<QDateTime()> clock) {
  QPointer<QWidget> self = anchor;
  const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
  const auto day = co_await openDatePicker(anchor, reminderDateBounds(now));
  if (!day || !mounted(self)) co_return;
  const auto time = co_await openTimePicker(anchor, nextFullHour(now));
  if (!time || !mounted(self)) co_return;
  const auto when = reminderMoment(now, *day, *time);
  if (!when) {
    ui::showMessage(anchor, l10n(anchor)->pickFutureTime());
    co_return;
  }
  const bool set = co_await Notifier::remind(key, *when);
  if (!mounted(self)) co_return;
  const auto texts = l10n(anchor);
  ui::showMessage(anchor, set ? reminderSetText(*texts, *when) : texts->notificationsOffForApp());
}
