#pragma once
// Where the main window opens: inside the work area of the screen it opens on (the screen without
// the taskbar or panels), so that none of it, the bottom buttons least of all, opens out of reach.
// Plain numbers, shared by the Windows program (physical pixels) and the Linux runner (Qt's
// device-independent pixels).

#include <algorithm>

namespace host {

struct WindowRect {
  int x;
  int y;
  int width;
  int height;

  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// `window` as it opens inside `workArea`. A window that lies inside keeps its place and size.
// Otherwise a side longer than the work area's is cut to the work area's, and the origin moves only
// as far as needed for the whole window to lie inside. An empty work area (a screen that could not
// be read) changes nothing.
constexpr WindowRect FitIntoWorkArea(const WindowRect& window, const WindowRect& workArea) {
  if (workArea.width <= 0 || workArea.height <= 0) return window;
  const int width = std::min(window.width, workArea.width);
  const int height = std::min(window.height, workArea.height);
  return {std::clamp(window.x, workArea.x, workArea.x + workArea.width - width),
          std::clamp(window.y, workArea.y, workArea.y + workArea.height - height), width, height};
}

}  // namespace host
