#pragma once
// Time zone: the computer's IANA time-zone name.
//
// Channel "quorvanta/time_zone" (application -> plugin), standard method codec:
//   "getLocalTimezone"  no arguments -> the IANA name (string), such as "Europe/Berlin".
//                       Error "unavailable" when the system's zone has no known IANA name.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/plugin_export.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

extern "C" {
// Registers the plugin (registrar name "TimeZonePlugin").
QV_PLUGIN_EXPORT void TimeZonePluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
}

namespace time_zone {

inline constexpr const char* kChannel = "quorvanta/time_zone";

// Letters, digits and "/_+-", parts separated by single slashes, no "." part: the shape of a
// name in the time-zone database.
bool IsIanaName(std::string_view name);
// The name inside a path of the zoneinfo folder ("/usr/share/zoneinfo/Europe/Berlin",
// "../usr/share/zoneinfo/posix/Asia/Tokyo" -> "Europe/Berlin", "Asia/Tokyo").
std::optional<std::string> IanaFromZoneinfoPath(std::string_view path);
// The IANA name of a Windows time-zone key name ("W. Europe Standard Time" -> "Europe/Berlin").
std::optional<std::string> IanaFromWindowsZone(std::string_view windowsZone);
// The system's zone: the zone key name on Windows; TZ, /etc/timezone or the /etc/localtime link
// elsewhere.
std::optional<std::string> SystemTimeZone();

using ZoneProvider = std::function<std::optional<std::string>()>;

class TimeZonePlugin : public engine::Plugin {
 public:
  TimeZonePlugin(engine::BinaryMessenger* messenger, ZoneProvider provider = SystemTimeZone);
  ~TimeZonePlugin() override;

 private:
  engine::MethodChannel channel_;
  ZoneProvider provider_;
};

}  // namespace time_zone
