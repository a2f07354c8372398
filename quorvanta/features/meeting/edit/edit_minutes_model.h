#pragma once
// The editable form of a meeting's minutes and the body its save sends.

#include <QDate>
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
  // The due as its field shows it: the day it names (its due date, or words that write a day) as
  // due labels write that day, else the text form of its words, whatever their kind (a number too).
  QString due;
  bool done = false;
  // The day the due named when the editor opened, and its field's text then: while the field still
  // reads so, that day is saved as it was.
  std::optional<QDate> openedDay;
  QString openedDue;
};

struct MinutesDraft {
  QString summary;
  QStringList keyPoints;
  QStringList decisions;
  QList<ActionDraft> actions;
};

// The draft of `minutes` on the local date `today`: the summary, the key points, the decisions and
// the action items; an owner "Unassigned" becomes none. The other sections are left out.
MinutesDraft minutesDraft(const qv::Minutes& minutes, const QDate& today);

// The save body: the four sections, texts as typed (untrimmed); blank items and action items with
// a blank task dropped; an absent owner and a blank due sent as null; "done" only when true. An
// action item's "due_date" is the day its due names (yyyy-MM-dd, read as the task list reads it,
// a day without its year in `today`'s year), else null: the task list, its reminder and the
// minutes then tell the same day.
QJsonObject minutesSaveBody(const MinutesDraft& draft, const QDate& today);

// Whether saving `now` would send anything other than saving `start` would: edits that leaving
// the editor would lose. A row added and left blank is no edit.
bool hasUnsavedEdits(const MinutesDraft& start, const MinutesDraft& now, const QDate& today);
