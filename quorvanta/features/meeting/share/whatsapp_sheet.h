#pragma once
// The minutes as a messaging-app text: a sheet chooses the sections and for whom, then the text
// goes to the share sheet.

#include <QCoro/QCoroTask>
#include <QStringList>

#include "api/models/meeting.h"

class DetailHost;

// The people a message can be written for, in order: the meeting's speaker names, then the
// owners of the minutes' action items (a speaker label shown by its name; "Unassigned" left out).
// Trimmed, without empty names and without repeats.
QStringList whatsappPeople(const qv::Meeting& meeting, const qv::Minutes& minutes);

QCoro::Task<> shareWhatsappText(DetailHost* host);
