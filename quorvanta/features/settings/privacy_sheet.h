#pragma once
// The privacy note: home shows it once, settings whenever asked.

#include <qcoro/qcorotask.h>

class QWidget;

// Completes when the sheet closes.
QCoro::Task<> showPrivacySheet(QWidget* anchor);
