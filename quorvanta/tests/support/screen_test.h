#pragma once
// Support for tests of the application: the test program's QApplication (offscreen), rendering
// a widget to a PNG file so that a screen can be looked at, and running the event loop until a
// condition holds or an awaited task has finished.

#include <QString>
#include <QWidget>
#include <functional>

namespace qvtest {

// Where tests write their artefacts (PNG renderings and the like); created on demand.
QString outputDir();

// Lays the widget out at the given logical size and writes it to outputDir()/name.png.
// Returns the file's path.
QString renderToPng(QWidget* widget, const QString& name, QSize size = QSize(460, 900));

// Runs the event loop until the condition holds or the time runs out; true when it held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

}  // namespace qvtest
