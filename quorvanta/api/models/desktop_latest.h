#pragma once
// The service's answer about the newest version of the desktop program: its version and the
// download address for Windows.

#include <QJsonObject>
#include <QString>

#include <optional>

struct DesktopLatest {
  QString version;                    // empty when absent
  std::optional<QString> windowsUrl;  // "url" of the "windows" map; none unless a text there

  // JsonTypeError when "version" is there but not a text.
  static DesktopLatest fromJson(const QJsonObject& json);
  bool operator==(const DesktopLatest&) const = default;
};
