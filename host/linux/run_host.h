#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace host {

// The program's start-up: the project from the "data" folder beside the program, the main
// window created hidden inside the available area of the screen it opens on, the engine's view
// controller, the plugins, the view embedded, the window shown at the engine's first frame, and
// the message loop. Returns the exit code: 0 after the window closed, 1 when the window or the
// engine's view could not be created.
//
// `hooks` are for programs that measure the start-up (the benchmark); the program passes none.
struct HostHooks {
  std::string appLibraryPath;             // empty: the data folder's application library
  std::function<void()> afterFirstFrame;  // runs once the shown window has been painted
};
int RunHost(std::vector<std::string> arguments, const std::function<void(engine::Engine*)>& registerPlugins,
            const HostHooks& hooks = {});

}  // namespace host
