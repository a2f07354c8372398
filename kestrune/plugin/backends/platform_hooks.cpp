#include "capture/kestrune_plugin.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace kestrune {

PlatformHooks DefaultPlatformHooks() {
  PlatformHooks hooks;
#if defined(_WIN32)
  hooks.openPrivacySettings = [] {
    // The shell wants COM on the calling thread (the plugin's serial worker).
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
    ShellExecuteW(nullptr, L"open", L"ms-settings:privacy-microphone", nullptr, nullptr, SW_SHOWNORMAL);
    if (com) CoUninitialize();
  };
#else
  // This platform has no microphone privacy page.
  hooks.openPrivacySettings = [] {};
#endif
  return hooks;
}

}  // namespace kestrune
