#pragma once
// The privacy note, which settings opens too.

#include <qcoro/qcorotask.h>

class QWidget;

// Completes when the sheet closes.
QCoro::Task<> showPrivacySheet(QWidget* anchor);
