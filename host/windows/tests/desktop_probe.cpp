// Whether a wine prefix's desktop serves windows to a program: makes a message-only window (the
// kind Qt's event dispatcher needs for its timers) and, unless told "--message-only" (a prefix
// without a display, where no top-level window can be made), a top-level one; ends with 0 when they
// were made, 1 when not. The Windows test runners start their programs only once this succeeds
// (tools/wine_desktop.sh).
#include <windows.h>

#include <cwchar>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command, int) {
  const bool messageOnly = command && std::wcsstr(command, L"--message-only");
  HWND message =
      CreateWindowExW(0, L"STATIC", L"desktop probe", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  HWND top = messageOnly ? nullptr
                         : CreateWindowExW(0, L"STATIC", L"desktop probe", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                           nullptr, instance, nullptr);
  const bool served = message != nullptr && (messageOnly || top != nullptr);
  if (top) DestroyWindow(top);
  if (message) DestroyWindow(message);
  return served ? 0 : 1;
}
