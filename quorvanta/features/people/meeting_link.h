#pragma once
// The one way the people feature opens a meeting's page. The meeting screen shows people's sheets,
// so people cannot include it: the application's composition root sets the way at start.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

class Navigator;

using MeetingOpener = std::function<QCoro::Task<>(Navigator*, QString)>;
void setMeetingOpener(MeetingOpener opener);

// Opens the meeting's page; completes when that page is closed.
QCoro::Task<> openMeetingPage(Navigator* navigator, QString meetingId);
