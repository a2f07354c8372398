#pragma once
// The main window: hosts the engine's view. When the native window exists it creates the view
// controller for the project, registers the native plugins on the new engine, embeds the engine's
// view and shows the window once the engine has rendered its next frame.

#include <memory>

#include "engine/engine.h"
#include "win32_window.h"

class HostWindow : public Win32Window {
 public:
  explicit HostWindow(const engine::EngineProject& project);
  ~HostWindow() override;

  engine::ViewController* view_controller() const { return viewController_.get(); }

 protected:
  bool AfterCreate() override;
  void BeforeDestroy() override;
  LRESULT DispatchWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

 private:
  engine::EngineProject project_;
  std::unique_ptr<engine::ViewController> viewController_;
};
