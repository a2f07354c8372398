// A probe application library: it reports its arguments, asks the probe plugin, shows a root
// component, waits until the program has shown the window and then closes it. Started with the
// arguments "record" and a WAV path it records into that file instead and keeps running. Started
// with "stay" it keeps running when its window is first closed, says whether the window is hidden,
// brings it back, and then lets the second close end the program.
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "engine/engine.h"
#include "engine/method_channel.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

void record(engine::AppHost* host, const std::string& path) {
  static engine::MethodChannel* capture =
      new engine::MethodChannel(host->messenger(), "com.haldricor.quorvanta/kestrune");
  engine::EncodableMap arguments{{engine::EncodableValue("outputPath"), engine::EncodableValue(path)}};
  capture->InvokeMethod("start", engine::EncodableValue(std::move(arguments)), [](engine::MethodResponse r) {
    say(r.kind == engine::MethodResponse::Kind::success ? "recording" : "not recording: " + r.message);
  });
  host->setRootComponent(new QLabel("recording"));
}

// The window closes while the application wants to keep running (reminders waiting), then again.
void stay(engine::AppHost* host) {
  static int closes = 0;
  host->setCloseFilter([] { return ++closes == 1; });
  auto* root = new QLabel("stay");
  host->setRootComponent(root);
  auto* poll = new QTimer(root);
  QObject::connect(poll, &QTimer::timeout, root, [root, host, poll] {
    QWidget* window = root->window();
    if (window == root || !window->isVisible()) return;
    poll->stop();
    window->close();
    say(std::string("first close: ") + (window->isVisible() ? "shown" : "hidden") + ", running");
    QTimer::singleShot(0, root, [root, host] {
      host->bringToFront();
      QWidget* window = root->window();
      say(std::string("brought forward: ") + (window->isVisible() ? "shown" : "hidden"));
      window->close();
      say(std::string("second close: ") + (window->isVisible() ? "shown" : "hidden"));
    });
  });
  poll->start(10);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void quorvanta_app_main(engine::AppHost* host) {
  if (host->arguments().size() == 2 && host->arguments()[0] == "record") {
    record(host, host->arguments()[1]);
    return;
  }
  if (host->arguments().size() == 1 && host->arguments()[0] == "stay") {
    stay(host);
    return;
  }
  std::string args = "entry:";
  for (const auto& a : host->arguments()) args += " [" + a + "]";
  say(args);

  static engine::MethodChannel* probe = new engine::MethodChannel(host->messenger(), "quorvanta.test/probe");
  probe->InvokeMethod("ping", {}, [](engine::MethodResponse r) {
    say(r.kind == engine::MethodResponse::Kind::success ? "plugin: " + *r.result.Get<std::string>()
                                                        : "plugin: unavailable");
  });

  auto* root = new QLabel("probe");
  host->setRootComponent(root);
  auto* poll = new QTimer(root);
  QObject::connect(poll, &QTimer::timeout, root, [root] {
    QWidget* window = root->window();
    if (window == root || !window->isVisible()) return;
    say("shown: " + window->windowTitle().toStdString() + " " + std::to_string(window->x()) + "," +
        std::to_string(window->y()) + " " + std::to_string(window->width()) + "x" + std::to_string(window->height()));
    window->close();
  });
  poll->start(10);
}
