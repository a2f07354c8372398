#pragma once
// The self space: voice notes to self and what the service draws from them.

#include <qcoro/qcorotask.h>

class Navigator;

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openSelfScreen(Navigator* navigator);
