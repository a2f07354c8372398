/*
 * Turns a loaded space into a copy whose items rows and actions can share, and derives from it
 * what the screen lists. selfFiltered and talksFiltered first narrow a section by the query, then
 * order it with sortItems. The keys join the meeting id with the index, the text's hash or both,
 * so they depend on an item's values and not on which object holds them.
 */
#include "features/self/self_model.h"

#include "l10n/l10n.h"

namespace {
const QList<SelfKind> kKinds{SelfKind::Todos, SelfKind::Reminders, SelfKind::Ideas, SelfKind::Decisions,
                             SelfKind::Talks};
const QList<SelfSection> kChips{std::nullopt,    SelfKind::Todos,     SelfKind::Reminders,
                                SelfKind::Ideas, SelfKind::Decisions, SelfKind::Talks};

// An empty query matches everything; otherwise both sides are lower-cased, so case does not count.
bool hit(const QString& query, const QString& text) {
  return query.isEmpty() || text.toLower().contains(query.toLower());
}

// Copies each item, so changes made through a SelfRef leave the loaded space alone; copies of a
// SelfSpaceCopy still point to the same items.
QList<SelfRef> shared(const QList<qv::SelfItem>& items) {
  QList<SelfRef> refs;
  for (const qv::SelfItem& item : items) refs << std::make_shared<qv::SelfItem>(item);
  return refs;
}

QString idxText(const qv::SelfItem& item) { return item.idx ? QString::number(*item.idx) : QString(); }
}  // namespace

SelfSpaceCopy::SelfSpaceCopy(const qv::SelfSpace& space)
    : processing(space.processing),
      lists{{SelfKind::Todos, shared(space.todos)},
            {SelfKind::Reminders, shared(space.reminders)},
            {SelfKind::Ideas, shared(space.ideas)},
            {SelfKind::Decisions, shared(space.decisions)}},
      talks(space.talks) {}

const QList<SelfSection>& selfChips() { return kChips; }
const QList<SelfKind>& selfSectionKinds() { return kKinds; }

QString selfSectionLabel(const AppLocalizations& l10n, SelfSection section) {
  if (!section) return l10n.selfSectionAll();
  switch (*section) {
    case SelfKind::Todos: return l10n.selfSectionTodos();
    case SelfKind::Reminders: return l10n.selfSectionReminders();
    case SelfKind::Ideas: return l10n.selfSectionIdeas();
    case SelfKind::Decisions: return l10n.selfSectionDecisions();
    case SelfKind::Talks: return l10n.selfSectionTalks();
  }
  return {};
}

QString selfKindName(SelfKind kind) {
  switch (kind) {
    case SelfKind::Todos: return QStringLiteral("todos");
    case SelfKind::Reminders: return QStringLiteral("reminders");
    case SelfKind::Ideas: return QStringLiteral("ideas");
    case SelfKind::Decisions: return QStringLiteral("decisions");
    case SelfKind::Talks: return QStringLiteral("talks");
  }
  return {};
}

QString selfKindToMinutesList(SelfKind kind) {
  switch (kind) {
    case SelfKind::Todos: return QStringLiteral("action_items");
    case SelfKind::Reminders: return QStringLiteral("follow_ups");
    case SelfKind::Ideas: return QStringLiteral("key_points");
    case SelfKind::Decisions: return QStringLiteral("decisions");
    case SelfKind::Talks: return {};
  }
  return {};
}

QString selfItemText(SelfKind kind, const qv::SelfItem& item) {
  return (kind == SelfKind::Todos ? item.task : item.text).value_or(QString());
}

QList<SelfRef> selfFiltered(const SelfSpaceCopy& space, SelfKind kind, const QString& query, ListSort sort) {
  QList<SelfRef> rows;
  // The rows are the space's own items, not copies; a kind without an entry, such as Talks, gives
  // no rows.
  for (const SelfRef& item : space.list(kind))
    if (hit(query, item->task ? *item->task : item->text.value_or(QString()))) rows << item;
  // Split after sorting, so each group keeps the sorted order: B, A (pinned), C becomes A, B, C.
  QList<SelfRef> pinned, rest;
  for (const SelfRef& item : sortItems<SelfRef>(
           rows, sort, [](const SelfRef& item) { return item->startedAt; },
           [](const SelfRef& item) { return item->dueDate; }))
    (item->pinned ? pinned : rest) << item;
  return pinned + rest;
}

QList<qv::SelfTalk> talksFiltered(const SelfSpaceCopy& space, const QString& query, ListSort sort) {
  QList<qv::SelfTalk> rows;
  for (const qv::SelfTalk& talk : space.talks)
    if (hit(query, talk.title.value_or(QString())) || hit(query, talk.summary)) rows << talk;
  return sortItems<qv::SelfTalk>(
      rows, sort, [](const qv::SelfTalk& talk) { return talk.startedAt; },
      [](const qv::SelfTalk&) { return std::optional<QString>(); });
}

bool selfShowsEmptyState(const SelfSpaceCopy& space) { return space.talks.isEmpty() && space.processing == 0; }

// The mixing relies on unsigned overflow wrapping round. "a" (97) leaves the loop as 98928, is
// mixed to 0xCA2E9442 and cut to 0x0A2E9442, which is 170824770; an empty text stays 0 and gives
// 1.
quint32 textHash(const QString& text) {
  quint32 h = 0;
  for (QChar c : text) {
    h += c.unicode();
    h += h << 10;
    h ^= h >> 6;
  }
  h += h << 3;
  h ^= h >> 11;
  h += h << 15;
  h &= (1u << 30) - 1;
  return h == 0 ? 1 : h;
}

QString selfRowKey(SelfKind kind, const qv::SelfItem& item) {
  return QStringList{selfKindName(kind), item.meetingId, idxText(item),
                     QString::number(textHash(selfItemText(kind, item)))}
      .join(QLatin1Char('-'));
}

// Rests on the index and not on the text, so rewording the task keeps its key.
QString selfTodoReminderKey(const qv::SelfItem& item) {
  return QStringLiteral("self-") + item.meetingId + QLatin1Char('-') + idxText(item);
}

// Uses the text's hash in place of the index, so the key survives a shift in the list but changes
// with the wording.
QString selfReminderKey(const qv::SelfItem& item) {
  return QStringLiteral("self-rem-") + item.meetingId + QLatin1Char('-') +
         QString::number(textHash(item.text.value_or(QString())));
}
