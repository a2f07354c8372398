#include "features/meeting/edit/edit_minutes_model.h"

#include <QJsonArray>
#include <QJsonValue>

#include "core/json_util.h"

namespace {

const QString kUnassigned = QStringLiteral("Unassigned");

QJsonArray nonBlank(const QStringList& texts) {
  QJsonArray out;
  for (const QString& text : texts)
    if (!text.trimmed().isEmpty()) out.append(text);
  return out;
}

}  // namespace

MinutesDraft minutesDraft(const qv::Minutes& minutes) {
  MinutesDraft draft;
  draft.summary = minutes.summary;
  draft.keyPoints = minutes.keyPoints;
  draft.decisions = minutes.decisions;
  for (const qv::ActionItem& item : minutes.actionItems) {
    ActionDraft action;
    action.task = item.task;
    if (item.hasOwner()) action.owner = item.owner;
    action.due = item.dueText.value_or(QString());
    action.done = item.done;
    draft.actions.append(action);
  }
  return draft;
}

QJsonObject minutesSaveBody(const MinutesDraft& draft) {
  QJsonArray actions;
  for (const ActionDraft& a : draft.actions) {
    if (a.task.trimmed().isEmpty()) continue;
    QJsonObject item{{QStringLiteral("task"), a.task}};
    item.insert(QStringLiteral("owner"), a.owner && *a.owner != kUnassigned ? QJsonValue(*a.owner) : QJsonValue());
    item.insert(QStringLiteral("due"), a.due.trimmed().isEmpty() ? QJsonValue() : QJsonValue(a.due));
    if (a.done) item.insert(QStringLiteral("done"), true);
    actions.append(item);
  }
  return QJsonObject{{QStringLiteral("summary"), draft.summary},
                     {QStringLiteral("key_points"), nonBlank(draft.keyPoints)},
                     {QStringLiteral("decisions"), nonBlank(draft.decisions)},
                     {QStringLiteral("action_items"), actions}};
}

bool hasUnsavedEdits(const MinutesDraft& start, const MinutesDraft& now) {
  return minutesSaveBody(now) != minutesSaveBody(start);
}
