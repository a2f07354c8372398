#pragma once
// The menu of list orders shared by the task list and the self space (the orders themselves and
// the due labels are in l10n/due_dates.h).

#include <optional>

#include <qcoro/qcorotask.h>

#include "l10n/due_dates.h"

class QWidget;

// The sort menu under `anchor`, the current order checked; none when dismissed.
QCoro::Task<std::optional<ListSort>> openSortMenu(QWidget* anchor, ListSort current);
