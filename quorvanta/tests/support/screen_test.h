#pragma once
// Support for tests of the application: the test program's QApplication (offscreen), rendering
// a widget to a PNG file so that a screen can be looked at, and running the event loop until a
// condition holds or an awaited task has finished.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/test_time.h"

namespace qvtest {

// Where tests write their artefacts (PNG renderings and the like); created on demand.
QString outputDir();

// Lays the widget out at the given logical size and writes it to outputDir()/name.png.
// Returns the file's path.
QString renderToPng(QWidget* widget, const QString& name, QSize size = QSize(460, 900));

// Runs the event loop until the condition holds or the time runs out; true when it held. The
// deadline is scaled (test_time.h): it bounds a wait that ends when the condition comes true.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// True when no animation that ends (a sheet's rise, a fade, a slide) runs in any window; an
// animation that loops for ever (a spinner) does not count.
bool animationsDone();

// Runs the event loop until every animation that ends has ended and the layers it closed are
// gone; false when one still runs at the (scaled) deadline.
bool waitForAnimations(int timeoutMs = 5000);

// Runs what is already queued (a coroutine's resumption, a deferred delete, a zero-time timer)
// and what that queues in turn; timers that are not yet due do not run. For a check that something
// queued did not happen, once it has had its turn.
void runQueued();

// Runs the event loop for `ms` milliseconds (not scaled), then once more for whatever became due:
// for letting a moment pass where nothing is awaited (a sheet's rise, a request that must not
// come). Prefer waitUntil with the event itself.
void settle(int ms);

// The texts a person sees in a widget tree: the labels, buttons and line edits that are shown (a
// button that paints its own title, as a sheet's row does, by its accessible name), and the display
// text of every row of the shown item views, in tree order.
QStringList shownTexts(const QWidget* root);
// Success when one of shownTexts(root) holds `text`; else a failure that lists what is shown.
::testing::AssertionResult shows(const QWidget* root, const QString& text);

// How far `rect` (in `within`'s coordinates) starts from `within`'s start edge: its left edge left
// to right, its right edge right to left. For checks that a margin keeps its side in both directions.
int fromStartEdge(const QWidget* within, const QRect& rect);

// A screen that finds no route table or recording session on its window complains and goes on
// with a stand-in; in a test that complaint fails the test, since the app's window always carries
// both. A test that checks the complaint itself holds one of these while it causes it.
class MissingWiringExpected {
 public:
  MissingWiringExpected();
  ~MissingWiringExpected();
  MissingWiringExpected(const MissingWiringExpected&) = delete;
  MissingWiringExpected& operator=(const MissingWiringExpected&) = delete;
};

}  // namespace qvtest
