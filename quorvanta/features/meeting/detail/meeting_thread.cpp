#include "features/meeting/detail/meeting_thread.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

QList<MeetingSummary> meetingThread(const QList<MeetingSummary>& meetings, const QString& meetingId) {
  const auto startedAt = [](const MeetingSummary& m) { return m.startedAt.value_or(QString()); };

  // A later entry with the same id replaces an earlier one; ids keep the order of first sight.
  QHash<QString, MeetingSummary> byId;
  QStringList ids;
  for (const MeetingSummary& meeting : meetings) {
    const QString& id = meeting.id;
    if (!byId.contains(id)) ids << id;
    byId.insert(id, meeting);
  }

  // The root: follow the parents until one is missing or was seen already.
  QString root = meetingId;
  QSet<QString> visited;
  while (!visited.contains(root)) {
    visited.insert(root);
    const auto entry = byId.constFind(root);
    if (entry == byId.cend()) break;
    const std::optional<QString>& parent = entry->parentId;
    if (!parent || !byId.contains(*parent)) break;
    root = *parent;
  }

  QHash<QString, QList<MeetingSummary>> children;
  for (const QString& id : ids) {
    const MeetingSummary& meeting = byId[id];
    if (meeting.parentId) children[*meeting.parentId] << meeting;
  }
  for (QList<MeetingSummary>& list : children) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const MeetingSummary& a, const MeetingSummary& b) { return startedAt(a) < startedAt(b); });
  }

  QList<MeetingSummary> thread;
  QSet<QString> collected;
  // Depth first, each meeting before its follow-ups.
  QStringList pending{root};
  while (!pending.isEmpty()) {
    const QString id = pending.takeLast();
    const auto entry = byId.constFind(id);
    if (entry == byId.cend() || collected.contains(id)) continue;
    collected.insert(id);
    thread << *entry;
    const QList<MeetingSummary> followUps = children.value(id);
    for (auto child = followUps.crbegin(); child != followUps.crend(); ++child) pending << child->id;
  }
  return thread.size() >= 2 ? thread : QList<MeetingSummary>{};
}
