#pragma once
// The screen of one meeting kept by the service.

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class Navigator;

// Opens a meeting on one of its action items: its index in the minutes' "action_items" and its
// task text.
struct TaskFocus {
  int idx = 0;
  QString task;
};

// Opens the meeting `meetingId` on `navigator` and completes when its screen closes.
QCoro::Task<> openDetailScreen(Navigator* navigator, QString meetingId, std::optional<TaskFocus> focusTask = {});
