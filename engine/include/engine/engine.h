#pragma once
// The engine as the host program sees it: the project to run, the view controller that owns the
// engine, and the engine's services (registrars, the next-frame callback, font reload, posting
// to the platform thread). No toolkit types appear here, so the host and plugins build without one.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/binary_messenger.h"
#include "engine/plugin_registrar.h"
#include "engine/task_runner.h"

namespace engine {

// The application library's exported entry point when the project names none.
inline constexpr const char* kDefaultEntryPoint = "quorvanta_app_main";

// What the engine runs: the files of the program's "data" folder. Relative paths are resolved
// against the folder of the running program.
struct EngineProject {
  std::string assetsPath;                        // data/assets
  std::string icuDataPath;                       // data/icudtl.dat; may be absent where ICU carries its data
  std::string appLibraryPath;                    // data/app.so; data/app.dll on Windows
  std::string entryPointName;                    // empty: kDefaultEntryPoint
  std::vector<std::string> entryPointArguments;  // UTF-8, without the program's name

  // The project laid out in `dataFolder` in the standard way.
  static EngineProject FromDataFolder(const std::string& dataFolder);
};

class Engine {
 public:
  virtual ~Engine() = default;
  // The registrar for the named plugin; the engine owns it and the plugins added to it.
  virtual EnginePluginRegistrarRef GetRegistrarForPlugin(const std::string& pluginName) = 0;
  // Runs `callback` once, on the platform thread, after the next frame (the first frame is the
  // application's root component built and laid out).
  virtual void SetNextFrameCallback(std::function<void()> callback) = 0;
  virtual void ReloadSystemFonts() = 0;
  virtual void PostToPlatformThread(std::function<void()> task) = 0;
  virtual BinaryMessenger* messenger() = 0;
};

// The engine's view: the surface the host embeds into its window.
class EngineView {
 public:
  virtual ~EngineView() = default;
  // HWND on Windows; the toolkit's widget elsewhere.
  virtual void* GetNativeWindow() = 0;
};

class ViewController {
 public:
  // Creates the engine for `project` and a view of the given physical size. On failure engine()
  // and view() are null and "Failed to create view controller." was written to standard error.
  ViewController(int width, int height, const EngineProject& project);
  ~ViewController();  // shuts the engine down and destroys the plugins
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  Engine* engine();
  EngineView* view();
  void ForceRedraw();
  // Lets the engine and its plugins see messages of the host's top-level window first; a value
  // means the message was handled and the host skips its own handling.
  std::optional<intptr_t> HandleTopLevelWindowProc(void* hwnd, unsigned message, uintptr_t wparam, intptr_t lparam);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// What the application's entry point receives.
class AppHost {
 public:
  virtual ~AppHost() = default;
  virtual const std::vector<std::string>& arguments() const = 0;
  virtual BinaryMessenger* messenger() = 0;
  // Shows `rootWidget` (the toolkit's widget, passed untyped) in the view, taking ownership; the
  // engine reports the first frame once it is built and laid out.
  virtual void setRootComponent(void* rootWidget) = 0;
  // Ends the program as closing its window does: the host's message loop returns, whichever it is.
  virtual void quit() = 0;
  // Brings the program's window to the front, restored when it is minimised and shown again when
  // it was hidden on closing (setCloseFilter); a window that is not shown yet comes up by itself
  // with its first frame.
  virtual void bringToFront() = 0;
  // Asked when the user closes the window: true keeps the program running with its window hidden
  // (bringToFront shows it again), false lets the window close and the program end, as it does
  // without a filter. The end of the session still ends the program.
  virtual void setCloseFilter(std::function<bool()> keepRunning) = 0;
};

// The application library exports its entry point under this signature.
using AppEntryPoint = void (*)(AppHost* host);

}  // namespace engine
