#pragma once
// Search across meetings, people and tasks.

#include <qcoro/qcorotask.h>

class Navigator;

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openSearchScreen(Navigator* navigator);
