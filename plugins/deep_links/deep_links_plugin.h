#pragma once
// Deep links: the "quorvanta:" link that started the program, and links that arrive later.
//
// Channel "quorvanta/deep_links" (application -> plugin), standard method codec:
//   "getInitialLink"  no arguments -> the link (string) among the program's arguments, or null.
//   "listen"          no arguments -> null. From now on later links are sent to the application
//                     on "quorvanta/deep_links/events"; links that came before are sent first.
//   "cancel"          no arguments -> null. Later links are kept back again.
// Channel "quorvanta/deep_links/events" (plugin -> application):
//   "onLink"          argument: the link (string). The application answers with anything.
//
// A link is an argument whose scheme is "quorvanta" (any letter case) and that holds no blank
// or control character.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/plugin_export.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

extern "C" {
// Registers the plugin (registrar name "DeepLinksPlugin").
QV_PLUGIN_EXPORT void DeepLinksPluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
// The program's arguments after its name, for the initial link. Without this call the plugin
// reads the process's own command line when it is registered.
QV_PLUGIN_EXPORT void DeepLinksPluginSetInitialArguments(int argc, const char* const* argv);
// A link that arrived while the program runs (UTF-8); ignored unless it is a deep link.
// Platform thread only.
QV_PLUGIN_EXPORT void DeepLinksPluginHandleLink(const char* link);
}

namespace deep_links {

inline constexpr const char* kChannel = "quorvanta/deep_links";
inline constexpr const char* kEventChannel = "quorvanta/deep_links/events";

bool IsDeepLink(std::string_view text);
// The first deep link among the arguments (the program's name excluded).
std::optional<std::string> FindInitialLink(const std::vector<std::string>& arguments);
// The arguments of the running process after the program's name, in UTF-8.
std::vector<std::string> ProcessArguments();

class DeepLinksPlugin : public engine::Plugin {
 public:
  DeepLinksPlugin(engine::BinaryMessenger* messenger, std::optional<std::string> initialLink);
  ~DeepLinksPlugin() override;

  // Delivers a later link now when the application listens, else keeps it until it does.
  void HandleLink(const std::string& link);

  // The plugin most recently registered, if it is still alive.
  static DeepLinksPlugin* Current();

 private:
  void HandleCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
  void Deliver(const std::string& link);

  engine::MethodChannel channel_;
  engine::MethodChannel events_;
  std::optional<std::string> initialLink_;
  std::vector<std::string> pending_;
  bool listening_ = false;
};

}  // namespace deep_links
