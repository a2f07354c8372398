#pragma once
// The editable form of a meeting's minutes and the body its save sends.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "api/models/meeting.h"

// One editable action item. `owner` none means unassigned; `done` has no control and is carried.
struct ActionDraft {
  QString task;
  std::optional<QString> owner;
  QString due;  // the text form of the item's due, whatever its kind (a number too)
  bool done = false;
};

struct MinutesDraft {
  QString summary;
  QStringList keyPoints;
  QStringList decisions;
  QList<ActionDraft> actions;
};

// The draft of `minutes`: the summary, the key points, the decisions and the action items; an
// owner "Unassigned" becomes none. The other sections are left out.
MinutesDraft minutesDraft(const qv::Minutes& minutes);

// The save body: the four sections, texts as typed (untrimmed); blank items and action items with
// a blank task dropped; an absent owner and a blank due sent as null; "done" only when true.
QJsonObject minutesSaveBody(const MinutesDraft& draft);

// Whether saving `now` would send anything other than saving `start` would: edits that leaving
// the editor would lose. A row added and left blank is no edit.
bool hasUnsavedEdits(const MinutesDraft& start, const MinutesDraft& now);
