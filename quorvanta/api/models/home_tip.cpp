/*
 * Reads a tip's three texts, using the same idTextOrEmpty as Folder so that numeric ids read
 * alike.
 */
#include "api/models/home_tip.h"

#include <QJsonValue>

#include "api/models/meeting.h"

namespace qv {

HomeTip HomeTip::fromJson(const QJsonObject& json) {
  HomeTip tip;
  tip.id = idTextOrEmpty(json.value(QStringLiteral("id")));
  tip.text = json.value(QStringLiteral("text")).toString();
  tip.route = json.value(QStringLiteral("route")).toString();
  return tip;
}

}  // namespace qv
