#pragma once
// The self space's daily prompt: a once-a-day local reminder to talk to Self, set in a small
// sheet and kept in three preferences.

#include <QTime>

#include <qcoro/qcorotask.h>

class QWidget;

// Stores one state of the prompt and schedules or cancels it.
QCoro::Task<> applySelfPrompt(bool on, QTime time);
// Schedules the prompt again when it is on; never fails.
QCoro::Task<> reassertDailyPrompt();
// The sheet: a switch and the time; changes apply at once. Messages go to `anchor`'s window.
QCoro::Task<> openSelfPromptSheet(QWidget* anchor);
