/*
 * Turns the minutes' JSON into a draft for editing and the draft back into the body to save.
 * Reading keeps blank entries, and only writing drops them. The check for unsaved edits compares
 * two such bodies, so it ignores whatever writing leaves out.
 */
#include "features/meeting/edit_minutes_model.h"

#include <QJsonArray>
#include <QJsonValue>

#include "core/json_util.h"

namespace {

const QString kUnassigned = QStringLiteral("Unassigned");

// The text forms of a list's elements.
QStringList textsOf(const QJsonValue& list) {
  QStringList texts;
  for (const QJsonValue& item : list.toArray()) texts.append(jsonText(item));
  return texts;
}

// Trimming only decides what is dropped; a kept text goes out with its spaces.
QJsonArray nonBlank(const QStringList& texts) {
  QJsonArray out;
  for (const QString& text : texts)
    if (!text.trimmed().isEmpty()) out.append(text);
  return out;
}

}  // namespace

MinutesDraft minutesDraft(const QJsonObject& minutes) {
  MinutesDraft draft;
  draft.summary = minutes.value(QStringLiteral("summary")).toString();
  draft.keyPoints = textsOf(minutes.value(QStringLiteral("key_points")));
  draft.decisions = textsOf(minutes.value(QStringLiteral("decisions")));
  for (const QJsonValue& item : minutes.value(QStringLiteral("action_items")).toArray()) {
    const QJsonObject o = item.toObject();
    ActionDraft action;
    action.task = jsonText(o.value(QStringLiteral("task")));
    const QJsonValue owner = o.value(QStringLiteral("owner"));
    // An owner that is null, not a text or "Unassigned" stays unset in the draft.
    if (owner.isString() && owner.toString() != kUnassigned) action.owner = owner.toString();
    action.due = jsonText(o.value(QStringLiteral("due")));
    // Only a JSON true counts; the text "true" or the number 1 reads as not done.
    action.done = o.value(QStringLiteral("done")) == QJsonValue(true);
    draft.actions.append(action);
  }
  return draft;
}

QJsonObject minutesSaveBody(const MinutesDraft& draft) {
  QJsonArray actions;
  for (const ActionDraft& a : draft.actions) {
    // Without a task, the owner and due date go too.
    if (a.task.trimmed().isEmpty()) continue;
    QJsonObject item{{QStringLiteral("task"), a.task}};
    item.insert(QStringLiteral("owner"), a.owner && *a.owner != kUnassigned ? QJsonValue(*a.owner) : QJsonValue());
    item.insert(QStringLiteral("due"), a.due.trimmed().isEmpty() ? QJsonValue() : QJsonValue(a.due));
    // Left out when false, so a missing "done" and a false one give equal bodies.
    if (a.done) item.insert(QStringLiteral("done"), true);
    actions.append(item);
  }
  return QJsonObject{{QStringLiteral("summary"), draft.summary},
                     {QStringLiteral("key_points"), nonBlank(draft.keyPoints)},
                     {QStringLiteral("decisions"), nonBlank(draft.decisions)},
                     {QStringLiteral("action_items"), actions}};
}

bool hasUnsavedEdits(const MinutesDraft& start, const MinutesDraft& now) {
  // Adding an empty key point, for example, is no edit.
  return minutesSaveBody(now) != minutesSaveBody(start);
}
