// A recording in a program of its own, for tests that end it from outside: the capture plugin on
// the synthetic device, started over its channel as the application starts it. Called as
// `quorvanta_test_recorder record <wav>`, it says "recording" once capture runs (or
// "not recording: <why>") and records until it is ended; it is the Windows build's stand-in for
// the Linux probe program (tests/host_probe), which the host's Linux start-up code builds.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "capture/kestrune_plugin.h"
#include "capture/synthetic_backend.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"
#include "engine/task_runner.h"

namespace {

// Lines end in "\n" alone, as the tests read them: the standard output is binary, not text.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) != "record") {
    std::fprintf(stderr, "usage: %s record <wav>\n", argv[0]);
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  engine::QueueTaskRunner runner;
  const auto messenger = engine::CreateMessenger(&runner);
  engine::PluginRegistrar registrar("KestrunePluginCApi", messenger.get(), &runner);
  kestrune::KestrunePlugin::RegisterWithRegistrar(
      &registrar, std::make_unique<kestrune::SyntheticBackend>(kestrune::SystemClock()), kestrune::SystemClock(),
      kestrune::PlatformHooks{});

  engine::MethodChannel capture(messenger.get(), "com.haldricor.quorvanta/kestrune");
  engine::EncodableMap arguments{{engine::EncodableValue("outputPath"), engine::EncodableValue(std::string(argv[2]))}};
  capture.InvokeMethod("start", engine::EncodableValue(std::move(arguments)), [](engine::MethodResponse r) {
    say(r.kind == engine::MethodResponse::Kind::success ? "recording" : "not recording: " + r.message);
  });
  for (;;) runner.WaitAndRun(100);
}
