// The engine on Qt under Windows. The view is a native child window, the holder, that the host
// places in its client area; the application's root component lives in a Qt widget whose native
// window is the holder's only child and always fills it. The platform thread is the Qt main
// thread, whose queue Qt runs from the host's own message loop: posted events, timers and the
// engine's tasks arrive as window messages of Qt's internal window.

#include <QApplication>
#include <QtMath>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <windows.h>

#include <cstdio>
#include <memory>

#include "engine/engine.h"
#include "qt_engine.h"

namespace engine {
namespace {

constexpr wchar_t kHolderClass[] = L"QV_ENGINE_VIEW";
constexpr wchar_t kParkingClass[] = L"QV_ENGINE_PARKING";

// Messages that Windows sends to top-level windows only and that Qt's own windows act on (system
// settings and colours, the display configuration, the application's activation). The hook passes
// them on to Qt's window, as if it were top-level.
constexpr UINT kForwardedToContent[] = {WM_SETTINGCHANGE, WM_THEMECHANGED, WM_SYSCOLORCHANGE, WM_DISPLAYCHANGE,
                                        WM_ACTIVATEAPP};

HWND ContentOf(HWND holder) { return IsWindow(holder) ? GetWindow(holder, GW_CHILD) : nullptr; }

// The container widget of a holder, kept in the holder's user data while the view lives.
QWidget* ContainerOf(HWND holder) {
  auto* container = reinterpret_cast<QPointer<QWidget>*>(GetWindowLongPtrW(holder, GWLP_USERDATA));
  return container ? container->data() : nullptr;
}

// Makes Qt's window fill the holder. The widget is given the logical size first (which also tells
// Qt that it has a size the window system can show), then its native window the exact physical
// one, from which Qt derives the logical size with the device pixel ratio of the monitor the host
// window is on.
void FitContent(HWND holder) {
  HWND content = ContentOf(holder);
  if (!content) return;
  RECT bounds{};
  GetClientRect(holder, &bounds);
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  if (QWidget* container = ContainerOf(holder); container && width > 0 && height > 0) {
    const qreal ratio = container->devicePixelRatioF();
    container->setGeometry(0, 0, qCeil(width / ratio), qCeil(height / ratio));
  }
  MoveWindow(content, 0, 0, width, height, TRUE);
}

LRESULT CALLBACK HolderProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE: FitContent(hwnd); return 0;
    case WM_SETFOCUS:
      if (HWND content = ContentOf(hwnd)) SetFocus(content);
      return 0;
    case WM_ERASEBKGND: return 1;  // Qt's window covers the holder entirely
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void RegisterClasses() {
  static const bool registered = [] {
    WNDCLASSW holder{};
    holder.lpfnWndProc = HolderProc;
    holder.hInstance = GetModuleHandleW(nullptr);
    holder.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    holder.lpszClassName = kHolderClass;
    RegisterClassW(&holder);
    WNDCLASSW parking{};
    parking.lpfnWndProc = DefWindowProcW;
    parking.hInstance = GetModuleHandleW(nullptr);
    parking.lpszClassName = kParkingClass;
    RegisterClassW(&parking);
    return true;
  }();
  (void)registered;
}

// The frame: the laid-out tree painted on screen when the window can be seen, otherwise into an
// image (the host keeps its window hidden until the first frame).
void PaintFrame(QWidget* container) {
  if (QWindow* window = container->windowHandle(); window && window->isExposed())
    container->repaint();
  else
    (void)container->grab();
}

class WinView : public qt::PlatformView {
 public:
  WinView(HWND parking, HWND holder, QWidget* container, QWindow* holderWindow)
      : parking_(parking),
        holder_(holder),
        container_(container),
        holderWindow_(holderWindow),
        holderContainer_(std::make_unique<QPointer<QWidget>>(container)) {
    SetWindowLongPtrW(holder_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(holderContainer_.get()));
  }
  ~WinView() override {
    SetWindowLongPtrW(holder_, GWLP_USERDATA, 0);
    delete container_.data();  // Qt's window goes before the holder it lives in
    delete holderWindow_;      // Qt's record of the holder; the holder itself is ours
    if (IsWindow(holder_)) DestroyWindow(holder_);
    if (IsWindow(parking_)) DestroyWindow(parking_);
  }
  void* GetNativeWindow() override { return holder_; }
  HWND holder() const { return holder_; }
  QWidget* container() const override { return container_.data(); }

  // The host's window was hidden rather than closed, and has not been shown since.
  const std::shared_ptr<bool> hiddenOnClose = std::make_shared<bool>(false);

 private:
  HWND parking_;
  HWND holder_;
  QPointer<QWidget> container_;
  QWindow* holderWindow_;
  std::unique_ptr<QPointer<QWidget>> holderContainer_;
};

// The view this platform's constructor made.
WinView& winView(const std::unique_ptr<qt::PlatformView>& view) { return static_cast<WinView&>(*view); }

}  // namespace

ViewController::ViewController(int width, int height, const EngineProject& project) {
  QApplication* app = qt::EnsureApplication();
  // The host's window decides when the program ends, not Qt's windows.
  app->setQuitOnLastWindowClosed(false);
  AppEntryPoint entry = qt::LoadEntryPoint(project);
  if (!entry) return;

  // Until the host adopts it, the holder lives in a hidden window of its own.
  RegisterClasses();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HWND parking = CreateWindowExW(WS_EX_TOOLWINDOW, kParkingClass, L"", WS_POPUP, 0, 0, width, height, nullptr,
                                 nullptr, instance, nullptr);
  HWND holder = parking ? CreateWindowExW(0, kHolderClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width,
                                          height, parking, nullptr, instance, nullptr)
                        : nullptr;
  if (!holder) {
    if (parking) DestroyWindow(parking);
    std::fprintf(stderr, "Failed to create view controller.\n");
    std::fflush(stderr);
    return;
  }

  // The container's native window becomes a child of the holder.
  QWidget* container = qt::CreateRootContainer();
  container->setWindowFlags(Qt::FramelessWindowHint);
  QWindow* holderWindow = QWindow::fromWinId(reinterpret_cast<WId>(holder));
  container->winId();
  container->windowHandle()->setParent(holderWindow);
  container->show();

  impl_ = std::make_unique<Impl>();
  impl_->view = std::make_unique<WinView>(parking, holder, container, holderWindow);
  FitContent(holder);
  // The program's window is the host's: the holder's top-level ancestor once the host has adopted
  // the view, and the host's own message loop, which Qt's quit() does not reach.
  qt::QtEngine::WindowActions window;
  window.quit = [] { PostQuitMessage(0); };
  window.bringToFront = [holder, parking, hidden = winView(impl_->view).hiddenOnClose] {
    HWND top = IsWindow(holder) ? GetAncestor(holder, GA_ROOT) : nullptr;
    if (!top || top == parking) return;
    if (!IsWindowVisible(top)) {
      // Not shown yet: it comes up with the first frame. Hidden on closing: it comes back.
      if (!*hidden) return;
      ShowWindow(top, SW_SHOW);
    }
    *hidden = false;
    if (IsIconic(top)) ShowWindow(top, SW_RESTORE);
    SetForegroundWindow(top);
  };
  impl_->engine =
      std::make_unique<qt::QtEngine>(project.entryPointArguments, container, std::move(window), PaintFrame);
  impl_->engine->StartApplication(entry);
}

std::optional<intptr_t> ViewController::HandleTopLevelWindowProc(void*, unsigned message, uintptr_t wparam,
                                                                 intptr_t lparam) {
  if (!impl_) return std::nullopt;
  WinView& view = winView(impl_->view);
  HWND holder = view.holder();
  if (message == WM_CLOSE && impl_->engine->KeepRunningOnClose()) {
    // The application keeps running (reminders are waiting): the window is hidden, not destroyed.
    ShowWindow(GetAncestor(holder, GA_ROOT), SW_HIDE);
    *view.hiddenOnClose = true;
    return 0;
  }
  if (message == WM_SHOWWINDOW && wparam) *view.hiddenOnClose = false;
  if (message == WM_DPICHANGED) {
    // The host resizes its window to the suggested rectangle and so the holder; Qt's window, told
    // by Windows after its parent, rescales itself on its own. Once both are done it is made to
    // fill the holder again.
    impl_->engine->PostToPlatformThread([holder] { FitContent(holder); });
    return std::nullopt;
  }
  for (UINT forwarded : kForwardedToContent) {
    if (message == forwarded) {
      if (HWND content = ContentOf(holder)) SendMessageW(content, message, wparam, lparam);
      break;
    }
  }
  return std::nullopt;
}

}  // namespace engine
