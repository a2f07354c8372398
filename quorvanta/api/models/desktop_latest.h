#pragma once
// The service's answer about the newest version of the desktop program: its version and the
// download address of each system it is built for (today Windows: "windows": {"url": …}).

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace qv {

struct DesktopLatest {
  QString version;  // empty when absent
  // The "url" text of each system's map, by the system's name as the answer keys it ("windows");
  // a map without a text "url" offers nothing.
  QHash<QString, QString> downloads;

  // JsonTypeError when "version" is there but not a text.
  static DesktopLatest fromJson(const QJsonObject& json);
  bool operator==(const DesktopLatest&) const = default;
};

}  // namespace qv
