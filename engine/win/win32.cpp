// The engine's Win32 services for the host program: a monitor's DPI and the re-binding of the
// standard streams.

#include "engine/win32.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

namespace engine {
namespace {

// MONITOR_DPI_TYPE's effective DPI, as shcore.dll's GetDpiForMonitor takes it.
constexpr int kEffectiveDpi = 0;
using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

unsigned SystemDpi() {
  HDC screen = GetDC(nullptr);
  if (!screen) return 96;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

}  // namespace

unsigned GetDpiForMonitor(void* monitor) {
  // shcore.dll exists from Windows 8.1 on; it stays loaded once it was.
  static const GetDpiForMonitorFn query = [] {
    HMODULE shcore = LoadLibraryW(L"shcore.dll");
    return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                        reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                  : nullptr;
  }();
  if (query && monitor) {
    UINT x = 0, y = 0;
    if (SUCCEEDED(query(static_cast<HMONITOR>(monitor), kEffectiveDpi, &x, &y)) && x > 0) return x;
  }
  return SystemDpi();
}

void RebindStandardStreams() {
  // The C streams are shared with the program through the C run time; the engine's own C++
  // stream objects are its own and are cleared of the failures they met while no console was
  // there, and synchronised with the reopened C streams.
  std::fflush(stdout);
  std::fflush(stderr);
  std::ios::sync_with_stdio(true);
  for (std::ios* stream :
       {static_cast<std::ios*>(&std::cout), static_cast<std::ios*>(&std::cerr), static_cast<std::ios*>(&std::clog)})
    stream->clear();
  for (std::wios* stream : {static_cast<std::wios*>(&std::wcout), static_cast<std::wios*>(&std::wcerr),
                            static_cast<std::wios*>(&std::wclog)})
    stream->clear();
}

}  // namespace engine
