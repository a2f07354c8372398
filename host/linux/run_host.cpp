#include "linux/run_host.h"

#include "engine/runner.h"

namespace host {

int RunHost(std::vector<std::string> arguments,
            const std::function<void(engine::Engine*)>& registerPlugins) {
  engine::EngineProject project = engine::EngineProject::FromDataFolder("data");
  project.entryPointArguments = std::move(arguments);

  engine::RunnerWindow window;
  if (!window.Create("Quorvanta", 10, 10, 460, 900)) return 1;

  engine::ViewController controller(window.ClientWidth(), window.ClientHeight(), project);
  if (!controller.engine() || !controller.view()) return 1;

  registerPlugins(controller.engine());
  window.SetContent(controller.view());
  controller.engine()->SetNextFrameCallback([&window] { window.Show(); });
  return engine::RunMessageLoop();
}

}  // namespace host
