#pragma once
// The people known to the service, with their e-mail addresses.

#include <qcoro/qcorotask.h>

class Navigator;

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openPeopleScreen(Navigator* navigator);
