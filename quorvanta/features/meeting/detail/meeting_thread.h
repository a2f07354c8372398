#pragma once
// Meetings linked by their parent (a follow-up names the meeting it continues) form a thread.

#include <QList>
#include <QString>

#include "api/models/meeting.h"

// The thread that holds the meeting `meetingId`, from the meeting list: its root first, then
// depth first with each meeting before its follow-ups, follow-ups of one meeting in the order of
// their start. Every meeting appears once, also when the links form a loop. Empty when the
// meeting has neither a parent nor a follow-up in the list.
QList<qv::MeetingSummary> meetingThread(const QList<qv::MeetingSummary>& meetings, const QString& meetingId);
