#include "api/models/desktop_latest.h"

#include <QJsonValue>

#include "core/json_util.h"

DesktopLatest DesktopLatest::fromJson(const QJsonObject& json) {
  DesktopLatest latest;
  const QJsonValue version = json.value(QStringLiteral("version"));
  if (!version.isUndefined()) latest.version = json::asString(version, QStringLiteral("DesktopLatest \"version\""));
  const QJsonValue url = json.value(QStringLiteral("windows")).toObject().value(QStringLiteral("url"));
  if (url.isString()) latest.windowsUrl = url.toString();
  return latest;
}
