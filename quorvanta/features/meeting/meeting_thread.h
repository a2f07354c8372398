#pragma once
// Meetings linked by "parent_id" (a follow-up names the meeting it continues) form a thread.

#include <QJsonObject>
#include <QList>
#include <QString>

// The thread that holds the meeting `meetingId`, from the meeting list: its root first, then
// depth first with each meeting before its follow-ups, follow-ups of one meeting in the order of
// their "started_at". Every meeting appears once, also when the links form a loop. Empty when
// the meeting has neither a parent nor a follow-up in the list.
QList<QJsonObject> meetingThread(const QList<QJsonObject>& meetings, const QString& meetingId);
