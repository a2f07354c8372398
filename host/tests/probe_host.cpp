// The program's start-up with one probe plugin, whose channel tells the probe application that
// registration happened before its entry point ran.
#include <cstdio>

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
    std::printf("registered\n");
    std::fflush(stdout);
  });
}
