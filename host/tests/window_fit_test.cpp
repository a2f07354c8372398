// Where the main window opens inside a screen's work area.

#include <gtest/gtest.h>

#include "window_fit.h"

using host::FitIntoWorkArea;
using host::WindowRect;

namespace host {

// Stands in WindowRect's own namespace so that argument-dependent lookup finds it, from the
// messages below and from googletest's own printing of unequal values.
static std::ostream& operator<<(std::ostream& out, const WindowRect& r) {
  return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}

}  // namespace host

// The expected values cut the size to the work area first and then shift the origin just far
// enough: a bottom edge at 910 in a height of 905 moves y from 10 to 5, and a left edge of 2000
// becomes 1920 - 460 = 1460.
TEST(WindowFit, TheWindowOpensWhollyInsideTheWorkArea) {
  struct Case {
    const char* what;
    // Each rectangle is x, y, width, height, not right and bottom: the area {48, 0, 1872, 1080}
    // ends at x 1920.
    WindowRect window, workArea, expected;
  } cases[] = {
      {"fits: unchanged", {10, 10, 460, 900}, {0, 0, 1920, 1040}, {10, 10, 460, 900}},
      {"fits exactly to the last pixel", {10, 10, 460, 900}, {0, 0, 470, 910}, {10, 10, 460, 900}},
      {"too tall: cut to the height, moved up", {12, 12, 575, 1125}, {0, 0, 1920, 1040}, {12, 0, 575, 1040}},
      {"1366x768 with a taskbar", {10, 10, 460, 900}, {0, 0, 1366, 728}, {10, 0, 460, 728}},
      {"bottom just past: moved up by the overflow", {10, 10, 460, 900}, {0, 0, 1366, 905}, {10, 5, 460, 900}},
      {"too wide and too tall", {15, 15, 690, 1350}, {0, 0, 640, 480}, {0, 0, 640, 480}},
      {"taskbar on top: moved below it", {10, 10, 460, 900}, {0, 40, 1920, 1040}, {10, 40, 460, 900}},
      {"taskbar on the left: moved right of it", {10, 10, 460, 900}, {48, 0, 1872, 1080}, {48, 10, 460, 900}},
      {"a monitor left of the primary one", {-1900, 10, 460, 900}, {-1920, 0, 1920, 1040}, {-1900, 10, 460, 900}},
      {"a monitor above, too short", {10, -1190, 575, 1125}, {0, -1200, 1920, 1000}, {10, -1200, 575, 1000}},
      {"origin past the right edge: moved back in", {2000, 10, 460, 900}, {0, 0, 1920, 1040}, {1460, 10, 460, 900}},
      {"an empty work area changes nothing", {10, 10, 460, 900}, {0, 0, 0, 0}, {10, 10, 460, 900}},
  };
  for (const Case& c : cases) {
    const WindowRect placed = FitIntoWorkArea(c.window, c.workArea);
    EXPECT_EQ(placed, c.expected) << c.what << ": got " << placed;
    // The empty area is left out, as the unchanged window cannot lie inside it.
    if (c.workArea.width > 0) {
      // Checked apart from the table, so a wrong expected value is caught too. Touching an edge
      // counts as inside: 10 + 460 = 470 passes.
      EXPECT_TRUE(placed.x >= c.workArea.x && placed.y >= c.workArea.y &&
                  placed.x + placed.width <= c.workArea.x + c.workArea.width &&
                  placed.y + placed.height <= c.workArea.y + c.workArea.height)
          << c.what << ": " << placed << " leaves the work area";
    }
  }
}
