/*
 * Reads a folder leniently and keeps the whole JSON object beside the fields taken from it.
 */
#include "api/models/folder.h"

#include <QJsonValue>

#include "api/models/meeting.h"

namespace qv {

Folder Folder::fromJson(const QJsonObject& json) {
  Folder folder;
  folder.id = idTextOrEmpty(json.value(QStringLiteral("id")));
  folder.name = json.value(QStringLiteral("name")).toString();
  folder.raw = json;
  return folder;
}

}  // namespace qv
