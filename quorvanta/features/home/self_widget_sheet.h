#pragma once
// The note-to-self widget promotion, which the self space opens.

#include <qcoro/qcorotask.h>

class QWidget;

// Completes when the sheet closes.
QCoro::Task<> showSelfWidgetSheet(QWidget* anchor);
