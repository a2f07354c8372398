#include "features/meeting/detail/meeting_thread.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

QList<qv::MeetingSummary> meetingThread(const QList<qv::MeetingSummary>& meetings, const QString& meetingId) {
  const auto startedAt = [](const qv::MeetingSummary& m) { return m.startedAt.value_or(QString()); };

  // A later entry with the same id replaces an earlier one; ids keep the order of first sight.
  QHash<QString, qv::MeetingSummary> byId;
  QStringList ids;
  for (const qv::MeetingSummary& meeting : meetings) {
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

  QHash<QString, QList<qv::MeetingSummary>> children;
  for (const QString& id : ids) {
    const qv::MeetingSummary& meeting = byId[id];
    if (meeting.parentId) children[*meeting.parentId] << meeting;
  }
  for (QList<qv::MeetingSummary>& list : children) {
    std::stable_sort(list.begin(), list.end(), [&](const qv::MeetingSummary& a, const qv::MeetingSummary& b) {
      return startedAt(a) < startedAt(b);
    });
  }

  QList<qv::MeetingSummary> thread;
  QSet<QString> collected;
  // Depth first, each meeting before its follow-ups.
  QStringList pending{root};
  while (!pending.isEmpty()) {
    const QString id = pending.takeLast();
    const auto entry = byId.constFind(id);
    if (entry == byId.cend() || collected.contains(id)) continue;
    collected.insert(id);
    thread << *entry;
    const QList<qv::MeetingSummary> followUps = children.value(id);
    for (auto child = followUps.crbegin(); child != followUps.crend(); ++child) pending << child->id;
  }
  return thread.size() >= 2 ? thread : QList<qv::MeetingSummary>{};
}
