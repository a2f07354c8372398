#pragma once
// Due-date labels of to-dos and tasks, the labels of the list orders (core/list_sort.h) that the
// self space and the task list share, and the date formatting they need. No widgets, no service,
// no preferences: the callers hand in the fields of their records.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include "core/list_sort.h"

class AppLocalizations;

// The label under a to-do or task and whether it is overdue.
struct DueInfo {
  std::optional<QString> label;
  bool overdue = false;
};

// A due is read one way wherever it is shown, edited or reminded of (the minutes, their editor, the
// task list, the reminder of a due date): the day it names, else its words.
//
// The day a due names: its due date when that is a date written yyyy-MM-dd; else its words when
// they write a day, as the service, the minutes editor or the user may put it: "2026-12-28" (also
// without leading zeros) or a day as due labels show it, in the system's language or in English
// ("28 Dec", "28 Dec 2027"; a day without its year is the next such day from `today` on, today
// included: "5 Jan" on 18 Dec 2026 is 5 Jan 2027, "29 Feb" the next leap year's). None for a due in
// other words ("Thursday", "next week") and for no due.
std::optional<QDate> dueDay(const std::optional<QString>& dueDate, const std::optional<QString>& due,
                            const QDate& today);

// The day that a due's words write, as dueDay reads them; none for other words.
std::optional<QDate> dueDayFromWords(const QString& words, const QDate& today);

// A day as the minutes editor writes it: "d MMM" for a day from `today` to the end of its year,
// else "d MMM yyyy", in the system's language. dueDayFromWords reads it back as the same day.
QString dueDayText(const QDate& day, const QDate& today);

// A due as a text sent to someone (a message, an e-mail, a shared task) writes it, for a reader on
// another day: the day of dueDay as due labels show it in `l10n`'s date forms ("28 Dec", with its
// year when not `today`'s), else its words trimmed; none for no due.
std::optional<QString> sharedDueText(const std::optional<QString>& dueDate, const std::optional<QString>& due,
                                     const QDate& today, const AppLocalizations& l10n);

// The due label of a to-do or task (the day of dueDay, else its due in free words) as seen at the
// local date-time `now`; overdue only when it is not done. Texts in the system's languages. Days
// are counted in calendar days.
DueInfo taskDue(const std::optional<QString>& dueDate, const std::optional<QString>& due, bool done,
                const QDateTime& now);
// The same in the texts and date forms of the catalogue `l10n` (a screen's).
DueInfo taskDue(const std::optional<QString>& dueDate, const std::optional<QString>& due, bool done,
                const QDateTime& now, const AppLocalizations& l10n);

// The date formatted with a CLDR date pattern ("d MMM") in the locale of the system's catalogue;
// a locale without date data falls back to English.
QString fmtDay(const QString& pattern, const QDate& date);

// A local date-time formatted with a CLDR pattern ("EEE d MMM, h:mm a") in a catalogue locale name
// ("de", "zh_Hant_TW"), falling back to English for a locale without date data.
QString formatDatePattern(const QString& pattern, const QDateTime& local, const QString& localeName);

// The sort menu: each order with its label from the screen's catalogue, in menu order.
QList<QPair<ListSort, QString>> listSortLabels(const AppLocalizations& l10n);
