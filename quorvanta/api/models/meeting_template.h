#pragma once
// A template the service offers for a recording's minutes (stand-up, interview, ...).

#include <QJsonObject>
#include <QString>

namespace qv {

struct MeetingTemplate {
  QString id;     // sent as the upload's template; "" when it is not a text
  QString label;  // shown on its chip; "" when it is not a text

  static MeetingTemplate fromJson(const QJsonObject& json);
  friend bool operator==(const MeetingTemplate&, const MeetingTemplate&) = default;
};

}  // namespace qv
