#pragma once
// The engine on Qt, shared by both platforms: the Qt application object, the platform thread's
// runner (the Qt main thread's event queue), the loading of the application library and the
// engine object itself. The view differs per platform (engine_qt.cpp, engine_qt_win.cpp).

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/task_runner.h"

class QApplication;

namespace engine::qt {

// The process's QApplication, created on first use.
QApplication* EnsureApplication();

#ifdef _WIN32
// Keeps the character map of a face that GDI gives no outline metrics for (a face of bitmaps only)
// from Qt's GDI font engine, which would read those metrics out of an uninitialised buffer
// (font_tables_win.cpp). Called before the first font engine is made; true once in place.
bool GuardFontTables();

// The slot of `module`'s import address table through which it calls `function` of `library`
// (an HMODULE), or null.
void** ImportSlot(void* module, const char* library, const char* function);
#endif

// Posts to the Qt main thread's event queue; safe from any thread. Made on the main thread; a task
// still queued when the runner goes is dropped, never run against what went with it (a plugin's
// answer that its worker posted just before the engine shut down).
class QtTaskRunner : public TaskRunner {
 public:
  ~QtTaskRunner() override;
  void Post(std::function<void()> task) override;

 private:
  std::unique_ptr<QObject> context_ = std::make_unique<QObject>();
  // Set as the runner goes: a task dropped then may post again as it is destroyed (an unanswered
  // method result answers as it goes), and that post is dropped too.
  std::atomic<bool> closed_{false};
};

// A relative path taken against the folder of the running program.
QString ResolveAgainstProgram(const std::string& path);

// Loads the project's application library and resolves its entry point. The library stays loaded
// for the life of the process: code that ran Qt cannot be unloaded. On failure writes the reason
// and "Failed to create view controller." to standard error and returns null.
AppEntryPoint LoadEntryPoint(const EngineProject& project);

// A plain widget with a zero-margin layout: it holds the application's root component.
QWidget* CreateRootContainer();

// The view on either platform: what the host embeds (GetNativeWindow) around the container.
class PlatformView : public EngineView {
 public:
  // The container (CreateRootContainer) of the application's root component, while it lives.
  virtual QWidget* container() const = 0;
};

class QtEngine : public Engine, public AppHost {
 public:
  // How the frame is produced once the tree is laid out; the default only lays it out.
  using FramePainter = std::function<void(QWidget* container)>;
  // What the platform does with the program's window when the application asks.
  struct WindowActions {
    std::function<void()> quit;
    std::function<void()> bringToFront;
  };

  QtEngine(std::vector<std::string> arguments, QWidget* container, WindowActions window,
           FramePainter painter = {});
  ~QtEngine() override;

  EnginePluginRegistrarRef GetRegistrarForPlugin(const std::string& name) override;
  void SetNextFrameCallback(std::function<void()> callback) override { nextFrame_ = std::move(callback); }
  void ReloadSystemFonts() override;
  void PostToPlatformThread(std::function<void()> task) override { runner_.Post(std::move(task)); }
  BinaryMessenger* messenger() override { return messenger_.get(); }

  // AppHost
  const std::vector<std::string>& arguments() const override { return arguments_; }
  void setRootComponent(void* rootWidget) override;
  void quit() override;
  void bringToFront() override;
  void setCloseFilter(std::function<bool()> keepRunning) override { closeFilter_ = std::move(keepRunning); }

  // The user closes the program's window: whether the application keeps running with it hidden.
  bool KeepRunningOnClose() const { return closeFilter_ && closeFilter_(); }

  // Produces a frame from the event loop, then runs the next-frame callback.
  void ScheduleFrame();
  // Runs the entry point from the event loop, after the host has registered its plugins.
  void StartApplication(AppEntryPoint entry);

 private:
  QtTaskRunner runner_;
  std::vector<std::string> arguments_;
  std::unique_ptr<BinaryMessenger> messenger_;
  std::map<std::string, std::unique_ptr<PluginRegistrar>> registrars_;
  std::vector<std::string> registrarOrder_;
  std::function<void()> nextFrame_;
  QPointer<QWidget> container_;
  WindowActions window_;
  FramePainter painter_;
  std::function<bool()> closeFilter_;
  bool framePending_ = false;
};

}  // namespace engine::qt

// A view controller on either platform: its view and the engine. Each platform's constructor
// (engine_qt.cpp, engine_qt_win.cpp) makes them; the rest is shared (qt_engine.cpp).
struct engine::ViewController::Impl {
  std::unique_ptr<qt::PlatformView> view;
  std::unique_ptr<qt::QtEngine> engine;
};
