#pragma once
// The action items of all meetings.

#include <qcoro/qcorotask.h>

class Navigator;

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openTasksScreen(Navigator* navigator);
