/*
 * Judges whether an address is an acceptable https or mailto one and hands only such addresses to
 * the opener. Both methods share the handler set in the constructor: it fetches the url, asks
 * IsLaunchableUrl, and then canLaunch reports the verdict while launch acts on it. The handler
 * captures this, so the destructor removes it.
 */
#include "url_launcher/url_launcher_plugin.h"

#include <cstring>

namespace url_launcher {
namespace {

constexpr size_t kMaxUrlLength = 8192;

bool IsUriCharacter(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the zero that ends its list, so without the first test a NUL byte would
  // count as allowed.
  return c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr;
}

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

const std::string* UrlArgument(const engine::MethodCall& call) {
  const auto* url = call.arguments.Find("url");
  return url ? url->Get<std::string>() : nullptr;
}

}  // namespace

bool IsLaunchableUrl(std::string_view url) {
  if (url.empty() || url.size() > kMaxUrlLength) return false;
  for (size_t i = 0; i < url.size(); ++i) {
    if (!IsUriCharacter(url[i])) return false;
    // Both digits must lie inside the string: %zz fails, and so does a % among the last two
    // characters.
    if (url[i] == '%' && (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2]))) return false;
  }
  const std::string lower = qv_plugins::AsciiLower(url.substr(0, 8));
  if (lower.rfind("mailto:", 0) == 0) return url.size() > 7;
  if (lower != "https://") return false;
  const std::string_view rest = url.substr(8);
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
  const std::string_view host = authority.front() == '[' ? authority : authority.substr(0, authority.find(':'));
  return !host.empty();
}

UrlLauncherPlugin::UrlLauncherPlugin(engine::BinaryMessenger* messenger, qv_plugins::Opener opener)
    : channel_(messenger, kChannel), opener_(std::move(opener)) {
  channel_.SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    if (call.method != "canLaunch" && call.method != "launch") {
      result->NotImplemented();
      return;
    }
    const std::string* url = UrlArgument(call);
    if (!url) {
      result->Error("bad_args", "Missing url.");
      return;
    }
    const bool launchable = IsLaunchableUrl(*url);
    if (call.method == "canLaunch") {
      result->Success(engine::EncodableValue(launchable));
    } else if (!launchable) {
      result->Error("invalid_url", "Only https and mailto addresses are opened.");
    } else {
      result->Success(engine::EncodableValue(opener_ && opener_(*url)));
    }
  });
}

UrlLauncherPlugin::~UrlLauncherPlugin() { channel_.SetMethodCallHandler(nullptr); }

}  // namespace url_launcher

extern "C" void UrlLauncherPluginRegisterWithRegistrar(EnginePluginRegistrarRef ref) {
  auto* registrar = engine::PluginRegistrar::FromRef(ref);
  if (!registrar) return;
  registrar->AddPlugin(std::make_unique<url_launcher::UrlLauncherPlugin>(registrar->messenger()));
}
