#pragma once
// Share: the native steps of the application's own share sheet (which is drawn by the
// application: copy, save a copy, open, e-mail).
//
// Channel "quorvanta/share_sheet" (application -> plugin), standard method codec:
//   "openFile"      {"path": string} -> bool: the file was handed to its default program.
//                   Error "bad_args" without a path; "not_allowed" unless the path is absolute
//                   and names an existing regular file of a document, audio, image or archive
//                   kind (see kOpenableExtensions): programs and scripts are never opened.
//   "composeEmail"  {"subject": string?, "body": string?} -> bool: a new message in the mail
//                   program, through a mailto address with the subject and body encoded.
// The files-shared-into-the-application channel "quorvanta/share" is not this plugin's.

#include <string>
#include <string_view>

#include "common/plugin_export.h"
#include "common/system_open.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"

extern "C" {
// Registers the plugin (registrar name "SharePlugin").
QV_PLUGIN_EXPORT void SharePluginRegisterWithRegistrar(EnginePluginRegistrarRef registrar);
}

namespace share {

inline constexpr const char* kChannel = "quorvanta/share_sheet";

// Lower-case extensions of the files that may be opened.
inline constexpr std::string_view kOpenableExtensions[] = {".pdf",  ".docx", ".md",  ".txt", ".csv",
                                                           ".json", ".ics",  ".wav", ".m4a", ".mp3",
                                                           ".ogg",  ".zip",  ".png", ".jpg", ".jpeg"};

// The check of "openFile": absolute path, existing regular file, openable extension.
bool IsOpenableFile(const std::string& utf8Path);
// "mailto:?subject=…&body=…", each part percent-encoded; empty parts are left out.
std::string MailtoAddress(std::string_view subject, std::string_view body);

class SharePlugin : public engine::Plugin {
 public:
  SharePlugin(engine::BinaryMessenger* messenger, qv_plugins::Opener opener = qv_plugins::OpenWithSystem);
  ~SharePlugin() override;

 private:
  void HandleCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);

  engine::MethodChannel channel_;
  qv_plugins::Opener opener_;
};

}  // namespace share
