#pragma once
// The self space's daily prompt: a once-a-day local reminder to talk to Self, set in a small
// sheet and kept in three preferences.

#include <QTime>

#include <qcoro/qcorotask.h>

class Notifications;
class QWidget;

// Schedules or cancels the prompt with `notifications`, then stores its state; throws
// ReminderFileError (storing nothing) when the reminders file cannot be written.
QCoro::Task<> applySelfPrompt(Notifications& notifications, bool on, QTime time);
// Schedules the prompt again when it is on, and takes it away when it is off; never fails.
QCoro::Task<> reassertDailyPrompt(Notifications& notifications);
// The sheet: a switch and the time; changes apply at once. Messages go to `anchor`'s window.
QCoro::Task<> openSelfPromptSheet(QWidget* anchor);
