// The start-up benchmark's baseline: a bare Qt widgets program that shows one window of the
// app's size, reports its first paint as "first-frame <milliseconds since process start>" on
// standard output and ends there, as the app's benchmark builds do (so that the processor time of
// both covers the same span: no tear-down after the frame).

#include <QApplication>
#include <QWidget>

#include "linux/process_clock.h"

namespace {

class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    host::ReportFirstFrameAndExit();
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.setWindowTitle(QStringLiteral("Bare"));
  window.resize(460, 900);
  window.show();
  return app.exec();
}
