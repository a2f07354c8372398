#pragma once
// The program's top-level window: a small base class that owns one native Win32 window. It
// registers the window class once per process, creates the window hidden at a DPI-scaled position
// and size inside the monitor's work area, routes the window's messages to a virtual handler,
// follows the system's light or dark title-bar setting, keeps one embedded child window sized to
// its client area and can end the message loop when the window is destroyed. Derived classes
// override the virtual operations.

#include <windows.h>

#include <optional>
#include <string>

// The window class of the program's windows.
inline constexpr const wchar_t* kWindowClassName = L"HOST_RUNNER_WIN32_WINDOW";
// The icon group resource of the program.
inline constexpr int kAppIconId = 101;

class Win32Window {
 public:
  struct Point {
    int x;
    int y;
  };
  struct Size {
    int width;
    int height;
  };

  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the native window, hidden, at `origin` with the outer `size` (logical pixels, scaled
  // by the DPI of the monitor nearest to the origin), then runs AfterCreate. True when both
  // succeeded. A window that would not fit that monitor's work area is shrunk and moved into it
  // (window_fit.h). A native window this object already had is destroyed first.
  bool OpenWindow(const std::wstring& title, const Point& origin, const Size& size);
  // BeforeDestroy, then destroys the native window if there is one; unregisters the window class
  // when no Win32Window is alive any more.
  void DestroyNative();
  RECT ClientBounds();
  // Makes `child` the embedded content, filling the client area and holding the focus.
  void EmbedChild(HWND child);
  // When set, the destruction of the native window ends the message loop.
  void SetExitOnClose(bool value);
  bool ShowNormal();

  HWND window_handle() const { return window_; }
  HWND child_content() const { return child_; }

 protected:
  // The base message handling; never throws.
  virtual LRESULT DispatchWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
  // Called once the native window exists; the base answers true.
  virtual bool AfterCreate();
  // Called before the native window goes away; the base does nothing.
  virtual void BeforeDestroy();

 private:
  // The window procedure of the class.
  static LRESULT CALLBACK RouteMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

  bool quitOnClose_ = false;
  HWND window_ = nullptr;
  HWND child_ = nullptr;
};

// The title-bar mode that the user's "AppsUseLightTheme" setting asks for: dark for 0, light for
// any other value, nothing when the value cannot be read as a REG_DWORD.
std::optional<bool> TitleBarDarkModeSetting();

// Sets the window's title bar to dark or light from the user's setting (DWM attribute 20); leaves
// it untouched when the setting cannot be read.
void ApplyTitleBarTheme(HWND hwnd);

// The number of Win32Window objects alive, and whether the window class is registered.
int LiveWindowCount();
bool WindowClassRegistered();
