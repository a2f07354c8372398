#pragma once
// Questions asked across all meetings.

#include <qcoro/qcorotask.h>

class Navigator;

// Opens the screen on `navigator` and completes when it closes.
QCoro::Task<> openAskScreen(Navigator* navigator);
