// The program's start-up with one probe plugin, whose channel tells the probe application that
// registration happened before its entry point ran, and the capture plugin on the synthetic
// device.
#include <cstdio>

#include "capture/kestrune_plugin.h"
#include "capture/synthetic_backend.h"
#include "engine/method_channel.h"
#include "linux/run_host.h"

namespace {

struct ProbePlugin : engine::Plugin {
  explicit ProbePlugin(engine::BinaryMessenger* messenger) : channel(messenger, "quorvanta.test/probe") {
    channel.SetMethodCallHandler([](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
      if (call.method == "ping")
        result->Success(engine::EncodableValue("pong"));
      else
        result->NotImplemented();
    });
  }
  engine::MethodChannel channel;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return host::RunHost(std::move(arguments), [](engine::Engine* engine) {
    auto* registrar = engine::PluginRegistrar::FromRef(engine->GetRegistrarForPlugin("ProbePlugin"));
    registrar->AddPlugin(std::make_unique<ProbePlugin>(registrar->messenger()));
    kestrune::KestrunePlugin::RegisterWithRegistrar(
        engine::PluginRegistrar::FromRef(engine->GetRegistrarForPlugin("KestrunePluginCApi")),
        std::make_unique<kestrune::SyntheticBackend>(kestrune::SystemClock()), kestrune::SystemClock(),
        kestrune::PlatformHooks{});
    std::printf("registered\n");
    std::fflush(stdout);
  });
}
