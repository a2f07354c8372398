/*
 * Builds the whole self space from one JSON object. Each list goes through listAt, which leaves
 * the reading of an element to the record type's own fromJson.
 */
#include "api/models/self_space.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace qv {

namespace {

template <typename Record>
QList<Record> listAt(const QJsonObject& json, const QString& key) {
  QList<Record> list;
  // No element is dropped: toObject() turns an odd one into an empty object, so [5, {}] still
  // yields two records.
  for (const QJsonValue& value : json.value(key).toArray()) list << Record::fromJson(value.toObject());
  return list;
}

}  // namespace

SelfSpace SelfSpace::fromJson(const QJsonObject& json) {
  SelfSpace space;
  space.processing = int(std::trunc(json.value(QStringLiteral("processing")).toDouble()));
  space.todos = listAt<SelfItem>(json, QStringLiteral("todos"));
  space.reminders = listAt<SelfItem>(json, QStringLiteral("reminders"));
  space.ideas = listAt<SelfItem>(json, QStringLiteral("ideas"));
  space.decisions = listAt<SelfItem>(json, QStringLiteral("decisions"));
  space.talks = listAt<SelfTalk>(json, QStringLiteral("talks"));
  return space;
}

}  // namespace qv
