/*
 * Reads the version strictly and the download addresses leniently, both from the same flat object.
 */
#include "api/models/desktop_latest.h"

#include <QJsonValue>

#include "core/json_util.h"

namespace qv {

DesktopLatest DesktopLatest::fromJson(const QJsonObject& json) {
  DesktopLatest latest;
  const QJsonValue version = json.value(QStringLiteral("version"));
  if (!version.isUndefined()) latest.version = json::asString(version, QStringLiteral("DesktopLatest \"version\""));
  for (auto entry = json.begin(); entry != json.end(); ++entry) {
    // The walk meets "version" too, but a text turns into an empty object here, has no "url" and
    // is skipped.
    const QJsonValue url = entry.value().toObject().value(QStringLiteral("url"));
    if (url.isString()) latest.downloads.insert(entry.key(), url.toString());
  }
  return latest;
}

}  // namespace qv
