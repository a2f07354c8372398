#pragma once
// The main window: hosts the engine's view. When the native window exists it creates the view
// controller for the project, registers the native plugins on the new engine, embeds the engine's
// view and shows the window once the engine has rendered its next frame. It answers the hand-over
// of a later start (running_copy.h): it comes forward, restored when minimised, and passes the
// handed-over arguments to the deep-link plugin, which takes the links among them. What a later
// start kept because this window did not answer in time (running_copy::Keep) is taken the same way:
// when the window starts, at every hand-over, and when asked (running_copy::PickUpMessage).

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "running_copy.h"
#include "win32_window.h"

class HostWindow : public Win32Window {
 public:
  explicit HostWindow(const engine::EngineProject& project);
  ~HostWindow() override;

  engine::ViewController* view_controller() const { return viewController_.get(); }
  // Where kept hand-overs are taken from (running_copy::KeptFolder() unless set).
  void SetKeptFolder(std::wstring folder) { keptFolder_ = std::move(folder); }

 protected:
  bool AfterCreate() override;
  void BeforeDestroy() override;
  LRESULT DispatchWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

 private:
  void ComeForward(HWND hwnd);
  void PassOnHandedOver();
  void TakeKept();

  engine::EngineProject project_;
  std::wstring keptFolder_ = running_copy::KeptFolder();
  // Handed-over arguments that came before the plugins were registered.
  std::vector<std::string> handedOver_;
  bool pluginsRegistered_ = false;
  // The window has been shown (at the first frame): hidden later, it waits in the notification area.
  bool shownOnce_ = false;
  std::unique_ptr<engine::ViewController> viewController_;
};
