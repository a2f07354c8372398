#pragma once
// The list orders of the task list and the self space, their menu, and the due label shown under
// a to-do or task. Records are the service's string-keyed maps.

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class AppLocalizations;
class QWidget;

// The label under a to-do or task and whether it is overdue.
struct DueInfo {
  std::optional<QString> label;
  bool overdue = false;
};

// The due label of a record ("due_date" as yyyy-MM-dd, else the free "due" text) at `now`.
DueInfo taskDue(const QJsonObject& item, const QDateTime& now);

// The list orders, in menu order.
enum class ListSort { newest, oldest, dueSoonest };

// Each order with its menu label, in menu order.
QList<QPair<ListSort, QString>> listSortLabels(const AppLocalizations& l10n);

// The positions of the records in sorted order, by their "started_at" and "due_date"; records
// that compare equal keep no defined order.
QList<qsizetype> sortedPositions(const QList<QJsonObject>& items, ListSort sort);
// A sorted copy of the records.
QList<QJsonObject> sortItems(const QList<QJsonObject>& items, ListSort sort);

// An ISO-8601 instant; none when it does not parse.
std::optional<QDateTime> parseInstant(const QString& text);

// A local date-time written with a CLDR pattern ("d MMM", "EEE d MMM, h:mm a") in a catalogue
// locale ("en", "ar", …).
QString formatPattern(const QString& pattern, const QDateTime& local, const QString& localeName);

// The sort menu under `anchor`, the current order checked; none when dismissed.
QCoro::Task<std::optional<ListSort>> openSortMenu(QWidget* anchor, ListSort current);
