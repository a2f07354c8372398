#pragma once
// The one way the people feature opens a meeting's page; completes when that page is closed.

#include <QCoro/QCoroTask>
#include <QString>

class Navigator;

QCoro::Task<> openMeetingPage(Navigator* navigator, QString meetingId);
