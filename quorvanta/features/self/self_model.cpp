#include "features/self/self_model.h"

#include "l10n/l10n.h"

namespace {
const QStringList kChips{QStringLiteral("All"),   QStringLiteral("To-dos"),    QStringLiteral("Reminders"),
                         QStringLiteral("Ideas"), QStringLiteral("Decisions"), QStringLiteral("Talks")};
const QStringList kKinds{QStringLiteral("todos"), QStringLiteral("reminders"), QStringLiteral("ideas"),
                         QStringLiteral("decisions"), QStringLiteral("talks")};

bool hit(const QString& query, const QString& text) {
  return query.isEmpty() || text.toLower().contains(query.toLower());
}

QList<SelfRef> shared(const QList<qv::SelfItem>& items) {
  QList<SelfRef> refs;
  for (const qv::SelfItem& item : items) refs << std::make_shared<qv::SelfItem>(item);
  return refs;
}

QString idxText(const qv::SelfItem& item) { return item.idx ? QString::number(*item.idx) : QString(); }
}  // namespace

SelfSpaceCopy::SelfSpaceCopy(const qv::SelfSpace& space)
    : processing(space.processing),
      lists{{QStringLiteral("todos"), shared(space.todos)},
            {QStringLiteral("reminders"), shared(space.reminders)},
            {QStringLiteral("ideas"), shared(space.ideas)},
            {QStringLiteral("decisions"), shared(space.decisions)}},
      talks(space.talks) {}

const QStringList& selfChipKeys() { return kChips; }
const QStringList& selfSectionKinds() { return kKinds; }

QString chipKind(const QString& chipKey) {
  const qsizetype at = kChips.indexOf(chipKey);
  return at > 0 ? kKinds[at - 1] : QString();
}

QString selfSectionLabel(const AppLocalizations& l10n, const QString& chipKey) {
  switch (kChips.indexOf(chipKey)) {
    case 0: return l10n.selfSectionAll();
    case 1: return l10n.selfSectionTodos();
    case 2: return l10n.selfSectionReminders();
    case 3: return l10n.selfSectionIdeas();
    case 4: return l10n.selfSectionDecisions();
    case 5: return l10n.selfSectionTalks();
    default: return chipKey;
  }
}

QString selfKindToMinutesList(const QString& kind) {
  static const QHash<QString, QString> lists{{QStringLiteral("todos"), QStringLiteral("action_items")},
                                             {QStringLiteral("reminders"), QStringLiteral("follow_ups")},
                                             {QStringLiteral("ideas"), QStringLiteral("key_points")},
                                             {QStringLiteral("decisions"), QStringLiteral("decisions")}};
  return lists.value(kind);
}

QString selfItemText(const QString& kind, const qv::SelfItem& item) {
  return (kind == QLatin1String("todos") ? item.task : item.text).value_or(QString());
}

QList<SelfRef> selfFiltered(const SelfSpaceCopy& space, const QString& kind, const QString& query, ListSort sort) {
  QList<SelfRef> rows;
  for (const SelfRef& item : space.list(kind))
    if (hit(query, item->task ? *item->task : item->text.value_or(QString()))) rows << item;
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

QString selfRowKey(const QString& kind, const qv::SelfItem& item) {
  return QStringList{kind, item.meetingId, idxText(item), QString::number(textHash(selfItemText(kind, item)))}.join(
      QLatin1Char('-'));
}

QString selfTodoReminderKey(const qv::SelfItem& item) {
  return QStringLiteral("self-") + item.meetingId + QLatin1Char('-') + idxText(item);
}

QString selfReminderKey(const qv::SelfItem& item) {
  return QStringLiteral("self-rem-") + item.meetingId + QLatin1Char('-') +
         QString::number(textHash(item.text.value_or(QString())));
}
