/*
 * Turns minutes into an editable draft and a draft back into the JSON body for saving. Each due
 * date travels as free text together with the day it opened with, so untouched text keeps its
 * exact day. Unsaved edits are found by comparing the two bodies that would be saved.
 */
#include "features/meeting/edit/edit_minutes_model.h"

#include <QJsonArray>
#include <QJsonValue>

#include "core/json_util.h"
#include "l10n/due_dates.h"

namespace {

const QString kUnassigned = QStringLiteral("Unassigned");

// Blank entries are dropped; the others keep their text untrimmed.
QJsonArray nonBlank(const QStringList& texts) {
  QJsonArray out;
  for (const QString& text : texts)
    if (!text.trimmed().isEmpty()) out.append(text);
  return out;
}

}  // namespace

MinutesDraft minutesDraft(const qv::Minutes& minutes, const QDate& today) {
  MinutesDraft draft;
  draft.summary = minutes.summary;
  draft.keyPoints = minutes.keyPoints;
  draft.decisions = minutes.decisions;
  for (const qv::ActionItem& item : minutes.actionItems) {
    ActionDraft action;
    action.task = item.task;
    if (item.hasOwner()) action.owner = item.owner;
    action.openedDay = dueDay(item.dueDate, item.due, today);
    action.due = action.openedDay ? dueDayText(*action.openedDay, today) : item.dueText.value_or(QString());
    // Remembers the text as first shown; saving compares against it.
    action.openedDue = action.due;
    action.done = item.done;
    draft.actions.append(action);
  }
  return draft;
}

QJsonObject minutesSaveBody(const MinutesDraft& draft, const QDate& today) {
  QJsonArray actions;
  for (const ActionDraft& a : draft.actions) {
    if (a.task.trimmed().isEmpty()) continue;
    QJsonObject item{{QStringLiteral("task"), a.task}};
    // No owner and the "Unassigned" entry are both saved as null.
    item.insert(QStringLiteral("owner"), a.owner && *a.owner != kUnassigned ? QJsonValue(*a.owner) : QJsonValue());
    const bool blank = a.due.trimmed().isEmpty();
    item.insert(QStringLiteral("due"), blank ? QJsonValue() : QJsonValue(a.due));
    // Unchanged text keeps the opened day without being parsed again; blank text clears it;
    // anything else is read relative to `today`, and words that give no day save null beside the
    // text.
    const std::optional<QDate> day =
        a.openedDay && a.due == a.openedDue ? a.openedDay : blank ? std::nullopt : dueDayFromWords(a.due, today);
    item.insert(QStringLiteral("due_date"),
                day ? QJsonValue(day->toString(QStringLiteral("yyyy-MM-dd"))) : QJsonValue());
    if (a.done) item.insert(QStringLiteral("done"), true);
    actions.append(item);
  }
  return QJsonObject{{QStringLiteral("summary"), draft.summary},
                     {QStringLiteral("key_points"), nonBlank(draft.keyPoints)},
                     {QStringLiteral("decisions"), nonBlank(draft.decisions)},
                     {QStringLiteral("action_items"), actions}};
}

bool hasUnsavedEdits(const MinutesDraft& start, const MinutesDraft& now, const QDate& today) {
  // Differences that saving would drop, such as an added blank key point, do not count as edits.
  return minutesSaveBody(now, today) != minutesSaveBody(start, today);
}
