#include "host_window.h"

#include <utility>

#include "deep_links/deep_links_plugin.h"
#include "plugin_registrant.h"
#include "running_copy.h"

HostWindow::HostWindow(const engine::EngineProject& project) : project_(project) {}

HostWindow::~HostWindow() { viewController_.reset(); }

bool HostWindow::AfterCreate() {
  if (!Win32Window::AfterCreate()) return false;

  const RECT frame = ClientBounds();
  viewController_.reset();
  viewController_ =
      std::make_unique<engine::ViewController>(frame.right - frame.left, frame.bottom - frame.top, project_);
  if (!viewController_->engine() || !viewController_->view()) return false;

  RegisterAllPlugins(viewController_->engine());
  pluginsRegistered_ = true;
  // What a later start kept while an earlier run of this program did not answer.
  TakeKept();
  PassOnHandedOver();
  EmbedChild(static_cast<HWND>(viewController_->view()->GetNativeWindow()));

  viewController_->engine()->SetNextFrameCallback([this] {
    ShowNormal();
    shownOnce_ = true;
  });
  viewController_->ForceRedraw();
  return true;
}

void HostWindow::BeforeDestroy() {
  pluginsRegistered_ = false;
  if (viewController_) {
    auto controller = std::move(viewController_);
    controller.reset();
  }
  Win32Window::BeforeDestroy();
}

LRESULT HostWindow::DispatchWindowMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
  if (viewController_) {
    if (auto result = viewController_->HandleTopLevelWindowProc(hwnd, message, wparam, lparam)) return *result;
  }
  if (message == WM_COPYDATA) {
    if (auto arguments = running_copy::HandedOverArguments(reinterpret_cast<const COPYDATASTRUCT*>(lparam))) {
      TakeKept();
      handedOver_.insert(handedOver_.end(), arguments->begin(), arguments->end());
      ComeForward(hwnd);
      PassOnHandedOver();
      return TRUE;
    }
  }
  if (message == running_copy::PickUpMessage()) {
    TakeKept();
    ComeForward(hwnd);
    PassOnHandedOver();
    return TRUE;
  }
  if (message == WM_FONTCHANGE && viewController_ && viewController_->engine())
    viewController_->engine()->ReloadSystemFonts();
  // Logging off or shutting down: the session may end. The program agrees, and when it does end
  // the engine is shut down here, as when the window closes, before Windows ends the process on
  // return: the capture plugin then finishes a recording that runs.
  if (message == WM_QUERYENDSESSION) return TRUE;
  if (message == WM_ENDSESSION) {
    if (wparam && viewController_) {
      auto controller = std::move(viewController_);
      controller.reset();
    }
    return 0;
  }
  return Win32Window::DispatchWindowMessage(hwnd, message, wparam, lparam);
}

void HostWindow::ComeForward(HWND hwnd) {
  // A window not shown yet comes up by itself with the first frame; one hidden on closing while
  // the program waits in the notification area comes back.
  if (!IsWindowVisible(hwnd)) {
    if (!shownOnce_) return;
    ShowWindow(hwnd, SW_SHOW);
  }
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  SetForegroundWindow(hwnd);
}

void HostWindow::TakeKept() {
  const std::vector<std::string> kept = running_copy::TakeKept(keptFolder_);
  handedOver_.insert(handedOver_.end(), kept.begin(), kept.end());
}

void HostWindow::PassOnHandedOver() {
  if (!pluginsRegistered_) return;
  // The plugin keeps the links until the application listens, and ignores what is not a link.
  for (const std::string& argument : std::exchange(handedOver_, {})) DeepLinksPluginHandleLink(argument.c_str());
}
