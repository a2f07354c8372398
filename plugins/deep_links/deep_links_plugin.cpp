/*
 * Takes links of one scheme from the command line and from later calls of the C entry, and passes
 * them to the application. Registration picks the first link among the arguments, and the
 * application asks for it with "getInitialLink". Later links go to the current plugin, which holds
 * them until "listen" and then sends them in order of arrival. Arguments must be set before
 * registration, which reads them once.
 */
#include "deep_links/deep_links_plugin.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "common/system_open.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace deep_links {
namespace {

constexpr size_t kMaxLinkLength = 8192;

std::mutex g_argumentsMutex;
// No value means that none were set, and the process's own command line is read; an empty list
// counts as set.
std::optional<std::vector<std::string>> g_initialArguments;
DeepLinksPlugin* g_current = nullptr;

}  // namespace

bool IsDeepLink(std::string_view text) {
  constexpr std::string_view kScheme = "quorvanta:";
  // The scheme alone, 10 characters, is no link; at least one more must follow.
  if (text.size() <= kScheme.size() || text.size() > kMaxLinkLength) return false;
  // Only the scheme is compared without regard to case; the link itself is passed on unchanged.
  if (qv_plugins::AsciiLower(text.substr(0, kScheme.size())) != kScheme) return false;
  return qv_plugins::HasNoBlankOrControl(text);
}

std::optional<std::string> FindInitialLink(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    if (IsDeepLink(argument)) return argument;
  }
  return std::nullopt;
}

std::vector<std::string> ProcessArguments() {
  std::vector<std::string> arguments;
#if defined(_WIN32)
  int count = 0;
  wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!split) return arguments;
  // Starts at 1 to skip the program's name. An argument that cannot be converted becomes empty and
  // is later refused as a link.
  for (int i = 1; i < count; ++i) arguments.push_back(qv_plugins::WideToUtf8Text(split[i]));
  LocalFree(split);
#else
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  bool first = true;
  // Each argument ends with a zero byte. For "app\0x\0" the first piece, "app", is skipped, "x" is
  // kept, and start reaches 6, the size, which ends the loop.
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    if (!first) arguments.push_back(all.substr(start, end - start));
    first = false;
    start = end + 1;
  }
#endif
  return arguments;
}

DeepLinksPlugin::DeepLinksPlugin(engine::BinaryMessenger* messenger, std::optional<std::string> initialLink)
    : channel_(messenger, kChannel), events_(messenger, kEventChannel), initialLink_(std::move(initialLink)) {
  channel_.SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    HandleCall(call, std::move(result));
  });
  g_current = this;
}

DeepLinksPlugin::~DeepLinksPlugin() {
  // The handler captures this, so it must be gone before the object is.
  channel_.SetMethodCallHandler(nullptr);
  // A plugin made later may have taken the place already and must keep it.
  if (g_current == this) g_current = nullptr;
}

DeepLinksPlugin* DeepLinksPlugin::Current() { return g_current; }

void DeepLinksPlugin::HandleCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
  if (call.method == "getInitialLink") {
    // The link is not used up: asking again gives the same answer, and a null value stands for no
    // link.
    result->Success(initialLink_ ? engine::EncodableValue(*initialLink_) : engine::EncodableValue());
  } else if (call.method == "listen") {
    listening_ = true;
    result->Success();
    // The list is emptied before anything is sent, so a second "listen" does not repeat these
    // links.
    auto pending = std::move(pending_);
    pending_.clear();
    for (const auto& link : pending) Deliver(link);
  } else if (call.method == "cancel") {
    // Links that come from now on are held again until the next "listen".
    listening_ = false;
    result->Success();
  } else {
    result->NotImplemented();
  }
}

void DeepLinksPlugin::HandleLink(const std::string& link) {
  if (!IsDeepLink(link)) return;
  if (listening_) {
    Deliver(link);
  } else {
    pending_.push_back(link);
  }
}

void DeepLinksPlugin::Deliver(const std::string& link) { events_.InvokeMethod("onLink", engine::EncodableValue(link)); }

}  // namespace deep_links

extern "C" {

void DeepLinksPluginSetInitialArguments(int argc, const char* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 0; argv && i < argc; ++i) {
    if (argv[i]) arguments.emplace_back(argv[i]);
  }
  std::lock_guard lock(deep_links::g_argumentsMutex);
  deep_links::g_initialArguments = std::move(arguments);
}

void DeepLinksPluginRegisterWithRegistrar(EnginePluginRegistrarRef ref) {
  auto* registrar = engine::PluginRegistrar::FromRef(ref);
  if (!registrar) return;
  std::optional<std::vector<std::string>> given;
  {
    // Copied under the lock, so that it is not held while the command line is read and the plugin
    // is made.
    std::lock_guard lock(deep_links::g_argumentsMutex);
    given = deep_links::g_initialArguments;
  }
  const std::vector<std::string> arguments = given ? *given : deep_links::ProcessArguments();
  registrar->AddPlugin(
      std::make_unique<deep_links::DeepLinksPlugin>(registrar->messenger(), deep_links::FindInitialLink(arguments)));
}

void DeepLinksPluginHandleLink(const char* link) {
  if (!link) return;
  if (auto* plugin = deep_links::DeepLinksPlugin::Current()) plugin->HandleLink(link);
}

}  // extern "C"
