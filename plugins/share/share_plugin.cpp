/*
 * Checks the arguments of the share sheet's calls and hands a file path or a mailto address to the
 * injected opener. A call comes in through the handler set in the constructor and goes to
 * HandleCall, which passes a path on only after IsOpenableFile accepts it and lets MailtoAddress
 * build the e-mail target. The registrar takes ownership of the plugin; the handler captures this,
 * so the destructor takes it off the channel.
 */
#include "share/share_plugin.h"

#include <filesystem>
#include <system_error>

namespace share {
namespace {

// A missing key, a value of another type and an empty string all give the empty string, so callers
// cannot tell them apart.
std::string StringArgument(const engine::MethodCall& call, const char* key) {
  const auto* value = call.arguments.Find(key);
  const auto* text = value ? value->Get<std::string>() : nullptr;
  return text ? *text : std::string();
}

}  // namespace

bool IsOpenableFile(const std::string& utf8Path) {
  if (utf8Path.empty()) return false;
  for (unsigned char c : utf8Path) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  // Built from char8_t so that the bytes are read as UTF-8; Windows would read a plain narrow
  // string in its code page.
  const std::filesystem::path path(std::u8string(utf8Path.begin(), utf8Path.end()));
  if (!path.is_absolute()) return false;
#if defined(_WIN32)
  // Local drives only: a network path would make the system reach out to another computer.
  if (utf8Path.rfind("\\\\", 0) == 0 || utf8Path.rfind("//", 0) == 0) return false;
#endif
  std::error_code error;
  // The error_code overload does not throw when the lookup fails; a folder named folder.pdf ends
  // here too.
  if (!std::filesystem::is_regular_file(path, error) || error) return false;
  const auto extension = path.extension().u8string();
  // Only the last extension counts: Notes.MD gives .md and passes, report.pdf.exe gives .exe and
  // fails.
  const std::string lower = qv_plugins::AsciiLower(std::string(extension.begin(), extension.end()));
  for (std::string_view allowed : kOpenableExtensions) {
    if (lower == allowed) return true;
  }
  return false;
}

std::string MailtoAddress(std::string_view subject, std::string_view body) {
  std::string address = "mailto:";
  // The first part written takes the ? and the next one the &, so a body alone gives
  // mailto:?body=x.
  char separator = '?';
  if (!subject.empty()) {
    address += separator;
    address += "subject=" + qv_plugins::PercentEncode(subject);
    separator = '&';
  }
  if (!body.empty()) {
    address += separator;
    address += "body=" + qv_plugins::PercentEncode(body);
  }
  return address;
}

SharePlugin::SharePlugin(engine::BinaryMessenger* messenger, qv_plugins::Opener opener)
    : channel_(messenger, kChannel), opener_(std::move(opener)) {
  channel_.SetMethodCallHandler([this](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
    HandleCall(call, std::move(result));
  });
}

SharePlugin::~SharePlugin() { channel_.SetMethodCallHandler(nullptr); }

void SharePlugin::HandleCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
  if (call.method == "openFile") {
    const std::string path = StringArgument(call, "path");
    if (path.empty()) {
      result->Error("bad_args", "Missing path.");
    } else if (!IsOpenableFile(path)) {
      result->Error("not_allowed", "This file cannot be opened.");
    } else {
      result->Success(engine::EncodableValue(opener_ && opener_(path)));
    }
  } else if (call.method == "composeEmail") {
    const std::string address = MailtoAddress(StringArgument(call, "subject"), StringArgument(call, "body"));
    result->Success(engine::EncodableValue(opener_ && opener_(address)));
  } else {
    result->NotImplemented();
  }
}

}  // namespace share

extern "C" void SharePluginRegisterWithRegistrar(EnginePluginRegistrarRef ref) {
  auto* registrar = engine::PluginRegistrar::FromRef(ref);
  if (!registrar) return;
  registrar->AddPlugin(std::make_unique<share::SharePlugin>(registrar->messenger()));
}
