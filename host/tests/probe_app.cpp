// A probe application library: it reports its arguments, asks the probe plugin, shows a root
// component, waits until the program has shown the window and then closes it. Started with the
// arguments "record" and a WAV path it records into that file instead and keeps running.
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

}  // namespace

extern "C" __attribute__((visibility("default"))) void quorvanta_app_main(engine::AppHost* host) {
  if (host->arguments().size() == 2 && host->arguments()[0] == "record") {
    record(host, host->arguments()[1]);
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
