/*
 * Indexes the meetings by id, climbs from the given one to its root, then walks down from there
 * through the follow-ups. Ids and parent links are compared in their text form, so both sides must
 * go through jsonText.
 */
#include "features/meeting/meeting_thread.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

#include "core/json_util.h"

QList<QJsonObject> meetingThread(const QList<QJsonObject>& meetings, const QString& meetingId) {
  const QString idKey = QStringLiteral("id"), parentKey = QStringLiteral("parent_id");
  // Compared as text; a missing time is empty and sorts first.
  const auto startedAt = [](const QJsonObject& m) { return jsonText(m.value(QStringLiteral("started_at"))); };

  // A later entry with the same id replaces an earlier one; ids keep the order of first sight.
  QHash<QString, QJsonObject> byId;
  QStringList ids;
  for (const QJsonObject& meeting : meetings) {
    const QString id = jsonText(meeting.value(idKey));
    if (!byId.contains(id)) ids << id;
    byId.insert(id, meeting);
  }

  // The root: follow the parents until one is missing or was seen already.
  QString root = meetingId;
  QSet<QString> visited;
  // If A and B name each other as parent, starting at A goes to B, back to A and stops, leaving A
  // as root.
  while (!visited.contains(root)) {
    visited.insert(root);
    const auto entry = byId.constFind(root);
    if (entry == byId.cend()) break;
    const QJsonValue parent = entry->value(parentKey);
    if (parent.isNull() || parent.isUndefined() || !byId.contains(jsonText(parent))) break;
    root = jsonText(parent);
  }

  QHash<QString, QList<QJsonObject>> children;
  // Going by ids, not the hash, keeps list order, which the stable sort preserves for equal times.
  for (const QString& id : ids) {
    const QJsonObject& meeting = byId[id];
    const QJsonValue parent = meeting.value(parentKey);
    if (!parent.isNull() && !parent.isUndefined()) children[jsonText(parent)] << meeting;
  }
  for (QList<QJsonObject>& list : children) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const QJsonObject& a, const QJsonObject& b) { return startedAt(a) < startedAt(b); });
  }

  QList<QJsonObject> thread;
  QSet<QString> collected;
  // Depth first, each meeting before its follow-ups.
  QStringList pending{root};
  while (!pending.isEmpty()) {
    const QString id = pending.takeLast();
    const auto entry = byId.constFind(id);
    // Skips a meeting reached again through a loop.
    if (entry == byId.cend() || collected.contains(id)) continue;
    collected.insert(id);
    thread << *entry;
    const QList<QJsonObject> followUps = children.value(id);
    // Pushed in reverse because takeLast takes the newest: for follow-ups B and C, B and
    // everything below it come before C.
    for (auto child = followUps.crbegin(); child != followUps.crend(); ++child)
      pending << jsonText(child->value(idKey));
  }
  // An unknown id collects nothing and also ends here as empty.
  return thread.size() >= 2 ? thread : QList<QJsonObject>{};
}
