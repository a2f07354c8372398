#pragma once
// The read-only view of a meeting kept only on this computer.

#include <QJsonObject>

#include <qcoro/qcorotask.h>

class Navigator;

// Opens the view of the local record `meeting` (from the home list: a copy with "_local") and
// completes when it closes: true when the user deleted the meeting.
QCoro::Task<bool> openLocalDetailScreen(Navigator* navigator, QJsonObject meeting);
