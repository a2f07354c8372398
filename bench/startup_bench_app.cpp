// The application library as the benchmarks load it: the application's own entry point, with the
// benchmarks' ends.
//
// - QV_EXIT_AFTER_CACHED_LIST set: the home screen's cached list ends the process once it is on
//   screen; it prints "cached-list <number of meetings>" first.
// - QV_COUNT_TIMERS=<file>: every timer event the main thread delivers is counted by its receiver
//   (class, object name and the classes of its parents). Each SIGUSR1 writes the counts so far to
//   the file (one "<count>\t<receiver>" line each, then "end") and starts counting afresh. Nothing
//   runs between the signals: the signal wakes the event loop through a pipe.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "app/quorvanta_app.h"
#include "core/async.h"
#include "engine/engine.h"
#include "features/home/home_screen.h"
#include "features/home/home_services.h"

namespace {

int signalPipe[2] = {-1, -1};

void onDumpSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const auto written = write(signalPipe[1], &byte, 1);
}

QString receiverName(const QObject* object) {
  QString name = QString::fromLatin1(object->metaObject()->className());
  if (!object->objectName().isEmpty()) name += QLatin1Char('"') + object->objectName() + QLatin1Char('"');
  for (const QObject* parent = object->parent(); parent; parent = parent->parent()) {
    name += QStringLiteral(" < ") + QString::fromLatin1(parent->metaObject()->className());
    if (!parent->objectName().isEmpty()) name += QLatin1Char('"') + parent->objectName() + QLatin1Char('"');
  }
  return name;
}

class TimerCounter : public QObject {
 public:
  explicit TimerCounter(QString path) : _path(std::move(path)) {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
      char bytes[16];
      while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
      }
      dump();
    });
    struct sigaction action {};
    action.sa_handler = onDumpSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Timer) ++_counts[receiverName(watched)];
    return false;
  }

 private:
  void dump() {
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly)) return;
    for (auto it = _counts.cbegin(); it != _counts.cend(); ++it)
      file.write(QByteArray::number(it.value()) + '\t' + it.key().toUtf8() + '\n');
    file.write("end\n");
    file.commit();
    _counts.clear();
  }

  QString _path;
  QHash<QString, long long> _counts;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) void quorvanta_app_main(engine::AppHost* host) {
  HomeServices home = shippedHomeServices();
  if (std::getenv("QV_EXIT_AFTER_CACHED_LIST")) {
    home.cachedListShown = [](QWidget* screen, qsizetype meetings) {
      screen->window()->repaint();
      std::printf("cached-list %lld\n", static_cast<long long>(meetings));
      std::fflush(stdout);
      std::_Exit(0);
    };
  }
  if (const char* path = std::getenv("QV_COUNT_TIMERS"); path && *path) {
    auto* counter = new TimerCounter(QString::fromLocal8Bit(path));
    counter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(counter);
  }
  spawn(quorvantaMain(host, std::move(home)));
}
