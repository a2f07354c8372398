/*
 * Reads a template from JSON; the initialisers follow the struct's field order.
 */
#include "api/models/meeting_template.h"

namespace qv {

MeetingTemplate MeetingTemplate::fromJson(const QJsonObject& json) {
  return {json.value(QStringLiteral("id")).toString(), json.value(QStringLiteral("label")).toString()};
}

}  // namespace qv
