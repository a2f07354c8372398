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

// The due label of a to-do or task (its due date as yyyy-MM-dd, else its due day in free words) as
// seen at the local date-time `now`; overdue only when it is not done. Texts in the system's
// languages. Days are counted in calendar days.
DueInfo taskDue(const std::optional<QString>& dueDate, const std::optional<QString>& due, bool done,
                const QDateTime& now);

// The date formatted with a CLDR date pattern ("d MMM") in the locale of the system's catalogue;
// a locale without date data falls back to English.
QString fmtDay(const QString& pattern, const QDate& date);

// A local date-time formatted with a CLDR pattern ("EEE d MMM, h:mm a") in a catalogue locale name
// ("de", "zh_Hant_TW"), falling back to English for a locale without date data.
QString formatDatePattern(const QString& pattern, const QDateTime& local, const QString& localeName);

// The sort menu: each order with its label from the screen's catalogue, in menu order.
QList<QPair<ListSort, QString>> listSortLabels(const AppLocalizations& l10n);
