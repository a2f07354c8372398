#include "features/self/self_model.h"

#include <QJsonArray>

#include <cmath>

#include "l10n/l10n.h"

namespace {
const QStringList kChips{QStringLiteral("All"),   QStringLiteral("To-dos"),    QStringLiteral("Reminders"),
                         QStringLiteral("Ideas"), QStringLiteral("Decisions"), QStringLiteral("Talks")};
const QStringList kKinds{QStringLiteral("todos"), QStringLiteral("reminders"), QStringLiteral("ideas"),
                         QStringLiteral("decisions"), QStringLiteral("talks")};

bool hit(const QString& query, const QJsonValue& text) {
  return query.isEmpty() || text.toString().toLower().contains(query.toLower());
}
}  // namespace

SelfSpace SelfSpace::fromJson(const QJsonObject& answer) {
  SelfSpace space;
  space.processing = int(std::trunc(answer.value(QStringLiteral("processing")).toDouble()));
  for (const QString& kind : kKinds) {
    QList<SelfRef>& list = space.lists[kind];
    for (const QJsonValue& value : answer.value(kind).toArray())
      list << std::make_shared<QJsonObject>(value.toObject());
  }
  return space;
}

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

QString selfItemText(const QString& kind, const QJsonObject& item) {
  return item.value(kind == QLatin1String("todos") ? QStringLiteral("task") : QStringLiteral("text")).toString();
}

QList<SelfRef> selfFiltered(const SelfSpace& space, const QString& kind, const QString& query, ListSort sort) {
  QList<SelfRef> rows;
  QList<QJsonObject> records;
  for (const SelfRef& item : space.list(kind)) {
    const bool matches =
        kind == QLatin1String("talks")
            ? hit(query, item->value(QStringLiteral("title"))) || hit(query, item->value(QStringLiteral("summary")))
            : hit(query, item->contains(QStringLiteral("task")) ? item->value(QStringLiteral("task"))
                                                                : item->value(QStringLiteral("text")));
    if (!matches) continue;
    rows << item;
    records << *item;
  }
  QList<SelfRef> pinned, rest;
  for (qsizetype i : sortedPositions(records, sort))
    (rows[i]->value(QStringLiteral("pinned")).toBool() ? pinned : rest) << rows[i];
  return pinned + rest;
}

bool selfShowsEmptyState(const SelfSpace& space) {
  return space.list(QStringLiteral("talks")).isEmpty() && space.processing == 0;
}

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

QString selfRowKey(const QString& kind, const QJsonObject& item) {
  return QStringList{kind, item.value(QStringLiteral("meeting_id")).toString(),
                     item.value(QStringLiteral("idx")).toVariant().toString(),
                     QString::number(textHash(selfItemText(kind, item)))}
      .join(QLatin1Char('-'));
}

QString selfTodoReminderKey(const QJsonObject& item) {
  return QStringLiteral("self-") + item.value(QStringLiteral("meeting_id")).toString() + QLatin1Char('-') +
         item.value(QStringLiteral("idx")).toVariant().toString();
}

QString selfReminderKey(const QJsonObject& item) {
  return QStringLiteral("self-rem-") + item.value(QStringLiteral("meeting_id")).toString() + QLatin1Char('-') +
         QString::number(textHash(item.value(QStringLiteral("text")).toString()));
}
