#pragma once
// The settings screen.

#include <qcoro/qcorotask.h>

class Navigator;

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openSettingsScreen(Navigator* navigator);
