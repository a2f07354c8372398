/*
 * Ties each C++ window object to its native window through the window's user data. OpenWindow
 * passes the object to CreateWindowExW, RouteMessage stores it on WM_NCCREATE, and later messages
 * reach the virtual DispatchWindowMessage. Teardown can start from DestroyNative or from the
 * system's WM_DESTROY, and both ways meet in DestroyNative. The object count and the registration
 * flag are shared by all windows without a lock.
 */
#include "win32_window.h"

#include <dwmapi.h>

#include "engine/win32.h"
#include "window_fit.h"

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;

// Counts C++ objects, not native windows, so an object whose window is closed still keeps the
// class registered.
int g_liveWindowCount = 0;

// The window class, registered on first use and unregistered with the last window object.
class WindowClassRegistry {
 public:
  static WindowClassRegistry& Get() {
    static WindowClassRegistry instance;
    return instance;
  }
  bool registered = false;
};

using EnableNonClientDpiScalingFn = BOOL(WINAPI*)(HWND);

// Looked up at run time, so the program still starts where user32 lacks this function; the step is
// then skipped.
void EnableFullDpiSupportIfAvailable(HWND hwnd) {
  HMODULE user32 = LoadLibraryA("User32.dll");
  if (!user32) return;
  auto enable = reinterpret_cast<EnableNonClientDpiScalingFn>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable) enable(hwnd);
  FreeLibrary(user32);
}

// The cast cuts the fraction toward zero: 33 at a factor of 1.25 is 41.25 and becomes 41.
int Scale(int value, double factor) { return static_cast<int>(value * factor); }

// `window` (physical pixels) inside the work area of `monitor`; unchanged when the monitor cannot
// be read.
host::WindowRect FitIntoMonitorWorkArea(HMONITOR monitor, const host::WindowRect& window) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  if (!GetMonitorInfoW(monitor, &info)) return window;
  const RECT& work = info.rcWork;
  // The work area comes as edges, while WindowRect takes a position and an extent, hence the
  // subtractions.
  return host::FitIntoWorkArea(window, {work.left, work.top, work.right - work.left, work.bottom - work.top});
}

}  // namespace

int LiveWindowCount() { return g_liveWindowCount; }
bool WindowClassRegistered() { return WindowClassRegistry::Get().registered; }

Win32Window::Win32Window() { ++g_liveWindowCount; }

Win32Window::~Win32Window() {
  // The count drops first so that DestroyNative sees zero for the last object and unregisters the
  // class. The derived part is already gone here, so its BeforeDestroy override is not reached.
  --g_liveWindowCount;
  DestroyNative();
}

bool Win32Window::OpenWindow(const std::wstring& title, const Point& origin, const Size& size) {
  DestroyNative();

  auto& registry = WindowClassRegistry::Get();
  if (!registry.registered) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = RouteMessage;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kAppIconId));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassW(&windowClass);
    registry.registered = true;
  }

  const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
  HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
  // 96 DPI is a scale of 1. At 144 DPI the scale is 1.5, so a width of 1280 becomes 1920 before
  // the fit to the work area.
  const double scale = engine::GetDpiForMonitor(monitor) / 96.0;

  const host::WindowRect placed = FitIntoMonitorWorkArea(
      monitor, {Scale(origin.x, scale), Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale)});

  // Messages arrive before this call returns; passing `this` lets RouteMessage set window_ during
  // WM_NCCREATE. Without WS_VISIBLE the window stays hidden until ShowNormal.
  HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, placed.x, placed.y,
                                placed.width, placed.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window) return false;

  ApplyTitleBarTheme(window);
  return AfterCreate();
}

void Win32Window::DestroyNative() {
  // Runs even when there is no native window, and again from the nested WM_DESTROY call, so
  // overrides must tolerate repeated calls.
  BeforeDestroy();
  if (window_) {
    HWND window = window_;
    // DestroyWindow sends WM_DESTROY synchronously, and its handler calls back into this method.
    // Clearing the member first keeps that inner call from destroying the window a second time.
    window_ = nullptr;
    DestroyWindow(window);
  }
  if (g_liveWindowCount == 0) {
    UnregisterClassW(kWindowClassName, nullptr);
    WindowClassRegistry::Get().registered = false;
  }
}

RECT Win32Window::ClientBounds() {
  RECT bounds{};
  GetClientRect(window_, &bounds);
  return bounds;
}

void Win32Window::EmbedChild(HWND child) {
  child_ = child;
  SetParent(child, window_);
  const RECT bounds = ClientBounds();
  MoveWindow(child, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
  SetFocus(child);
}

void Win32Window::SetExitOnClose(bool value) { quitOnClose_ = value; }

// ShowWindow reports the earlier visibility, not success: the first showing of a hidden window
// returns false.
bool Win32Window::ShowNormal() { return ShowWindow(window_, SW_SHOWNORMAL) != 0; }

bool Win32Window::AfterCreate() { return true; }

void Win32Window::BeforeDestroy() {}

LRESULT CALLBACK Win32Window::RouteMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    EnableFullDpiSupportIfAvailable(hwnd);
    if (self) self->window_ = hwnd;
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
  // Messages that come before WM_NCCREATE find no stored object and fall through to the default
  // procedure.
  if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
    return self->DispatchWindowMessage(hwnd, message, wparam, lparam);
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

LRESULT Win32Window::DispatchWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  switch (message) {
    case WM_DESTROY:
      // The system is already destroying the window, so DestroyNative must find no handle and do
      // only the remaining cleanup.
      window_ = nullptr;
      DestroyNative();
      if (quitOnClose_) PostQuitMessage(0);
      return 0;

    case WM_SIZE: {
      const RECT bounds = ClientBounds();
      if (child_) {
        MoveWindow(child_, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
      }
      return 0;
    }

    case WM_ACTIVATE:
      // Returning without the default handling matters, as that would give the keyboard focus to
      // the top-level window instead of the child.
      if (child_) SetFocus(child_);
      return 0;

    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      // Windows suggests a rectangle already scaled for the new DPI. The resize brings a WM_SIZE,
      // which refits the child.
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }

    case WM_DWMCOLORIZATIONCOLORCHANGED: ApplyTitleBarTheme(hwnd); return 0;
  }
  // After WM_DESTROY the handle is cleared; the closing messages still get default handling.
  return DefWindowProcW(window_ ? window_ : hwnd, message, wparam, lparam);
}

std::optional<bool> TitleBarDarkModeSetting() {
  DWORD value = 0;
  DWORD size = sizeof(value);
  const LSTATUS status =
      RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value == 0;
}

void ApplyTitleBarTheme(HWND hwnd) {
  const std::optional<bool> dark = TitleBarDarkModeSetting();
  if (!dark) return;
  // The attribute is read as a four-byte BOOL, so a one-byte C++ bool cannot be passed directly.
  const BOOL enable = *dark ? TRUE : FALSE;
  DwmSetWindowAttribute(hwnd, kDwmUseImmersiveDarkMode, &enable, sizeof(enable));
}
