#pragma once
// What the task list uses of other features, each through one function here.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class Navigator;

// Pushes the meeting screen of `meetingId`, opened on the action item of `focus` ({"idx",
// "task"}) when one is given; completes when it closes.
QCoro::Task<> openMeetingPage(Navigator* navigator, QString meetingId, std::optional<QJsonObject> focus);

// One owner's open tasks as a messaging-app text; `dateOf` gives a task's date label.
QString ownerTasksMessage(const std::function<QString(const QJsonObject&)>& dateOf, const QString& owner,
                          const QList<QJsonObject>& tasks);
