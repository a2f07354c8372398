#pragma once
// The user's teams.

#include <qcoro/qcorotask.h>

class Navigator;

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openTeamsScreen(Navigator* navigator);
