#include "api/models/folder.h"

#include <QJsonValue>

#include <cmath>

Folder Folder::fromJson(const QJsonObject& json) {
  Folder folder;
  const QJsonValue id = json.value(QStringLiteral("id"));
  if (id.isString()) {
    folder.id = id.toString();
  } else if (id.isDouble()) {
    const double d = id.toDouble();
    folder.id = std::floor(d) == d && std::abs(d) < 9.0e15 ? QString::number(qint64(d)) : QString::number(d);
  }
  folder.name = json.value(QStringLiteral("name")).toString();
  folder.raw = json;
  return folder;
}
