#pragma once
// Meetings kept only on this computer: after a load in that mode, every finished meeting from the
// moment the mode was switched on is copied into the local store and the service is asked to
// delete its copy; the list then shows it from the local store.

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <optional>

#include <qcoro/qcorotask.h>

#include "api/models/meeting.h"

class HomeScreen;

// Whether a meeting of the list is to be moved: it has an id, it is "ready", and it started
// (started_at, else created_at) at or after `since`.
bool movableMeeting(const MeetingSummary& meeting, const QDateTime& since);

// Moves the movable meetings of a load, one at a time. A meeting already saved here is not
// fetched again (the service's copy may already be stripped); only its purge is retried.
QCoro::Task<> moveReadyMeetingsToPhone(HomeScreen* screen, QList<MeetingSummary> meetings);
