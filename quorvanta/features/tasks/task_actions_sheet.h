#pragma once
// A bottom sheet of actions under a heading: one row per action (icon, title, optional
// subtitle), closed with the chosen action's value. Used for a task, a team's task and an item of
// the self space.

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "ui/sheet_action.h"

class QWidget;

// The chosen action's value; none when the sheet was dismissed.
QCoro::Task<std::optional<QString>> openActionSheet(QWidget* anchor, QString heading, QList<ui::SheetAction> actions);
