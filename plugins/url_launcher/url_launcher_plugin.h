#pragma once
// URL launcher: opens an https or mailto address with the system's default program.
//
// Channel "quorvanta/url_launcher" (application -> plugin), standard method codec:
//   "canLaunch"  {"url": string} -> bool: whether the address may be opened.
//   "launch"     {"url": string} -> bool: true when the system accepted the address.
//                Error "bad_args" without a url; "invalid_url" for an address that may not be
//                opened.
// Only "https://host…" and "mailto:…" addresses are opened, written in the characters that an
// address may hold unencoded (letters, digits, "-._~:/?#[]@!$&'()*+,;=" and "%" escapes); an
// https address needs a host and may not carry user information.

#include <string>
#include <string_view>

#include "common/plugin_export.h"
#include "common/system_open.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

extern "C" {
// Registers the plugin (registrar name "UrlLauncherPlugin").
QV_PLUGIN_EXPORT void UrlLauncherPluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
}

namespace url_launcher {

inline constexpr const char* kChannel = "quorvanta/url_launcher";

bool IsLaunchableUrl(std::string_view url);

class UrlLauncherPlugin : public engine::Plugin {
 public:
  UrlLauncherPlugin(engine::BinaryMessenger* messenger, qv_plugins::Opener opener = qv_plugins::OpenWithSystem);
  ~UrlLauncherPlugin() override;

 private:
  engine::MethodChannel channel_;
  qv_plugins::Opener opener_;
};

}  // namespace url_launcher
