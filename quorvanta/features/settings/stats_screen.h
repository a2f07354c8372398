#pragma once
// Statistics of the user's meetings.

#include <qcoro/qcorotask.h>

class Navigator;

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openStatsScreen(Navigator* navigator);
