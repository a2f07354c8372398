#pragma once
// What the task list uses of other features, each through one function here.

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "api/models/task.h"
#include "l10n/whatsapp_text.h"

class Navigator;

// Pushes the meeting screen of the task's meeting, opened on the task's action item when `focus`
// is set; completes when it closes.
QCoro::Task<> openMeetingPage(Navigator* navigator, Task task, bool focus);

// One owner's open tasks as a messaging-app text.
QString ownerTasksMessage(const QString& owner, const QList<OwnerTaskLine>& tasks);
