// The start-up benchmark's baseline: a bare Qt widgets program that shows one window of the
// app's size, reports its first paint as "first-frame <milliseconds since process start>" on
// standard output and quits.

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Milliseconds since the kernel started this process (its start time has clock-tick resolution).
long long millisecondsSinceProcessStart() {
  std::ifstream statFile("/proc/self/stat");
  std::string stat;
  std::getline(statFile, stat);
  // Field 22, the start time in clock ticks since boot, counted from field 3 after the command.
  std::istringstream fields(stat.substr(stat.rfind(')') + 1));
  std::string field;
  for (int i = 3; i < 22; ++i) fields >> field;
  unsigned long long startTicks = 0;
  fields >> startTicks;
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000 -
         static_cast<long long>(startTicks * 1000 / sysconf(_SC_CLK_TCK));
}

class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (reported_) return;
    reported_ = true;
    std::printf("first-frame %lld\n", millisecondsSinceProcessStart());
    std::fflush(stdout);
    QCoreApplication::quit();
  }

 private:
  bool reported_ = false;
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
