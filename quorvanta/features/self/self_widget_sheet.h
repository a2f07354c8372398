#pragma once
// The note-to-self widget promotion: the self space opens it, and home when it is due.

#include <qcoro/qcorotask.h>

class QWidget;

// Completes when the sheet closes.
QCoro::Task<> showSelfWidgetSheet(QWidget* anchor);
