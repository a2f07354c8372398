#pragma once
// Handing a text or a file with a subject to the system's share sheet, for the task list and a
// team's page.

#include <qcoro/qcorotask.h>

#include "platform/share.h"

class QWidget;

// Shares the request. Until the application's own share sheet (copy, save, open, e-mail) is
// reachable from here, a text goes to the clipboard and a file is opened with its program.
QCoro::Task<> openShareSheet(QWidget* anchor, ShareRequest request);
