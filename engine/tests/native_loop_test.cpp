// The Qt engine on Windows under a plain Win32 message loop, as the host program runs it: the
// view is a native child window that the application's root fills, the first frame comes once the
// root was laid out and painted, the platform thread's queue, Qt's posted events, timers and
// deleteLater run without Qt's own loop, and the top-level hook refits the view after a DPI change.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "test_time.h"

namespace {

constexpr wchar_t kTopClass[] = L"QV_ENGINE_TEST_TOP";

engine::EngineProject Project(const char* library = "engine_loop_app.dll") {
  engine::EngineProject project;
  project.appLibraryPath = library;  // resolved against the test program's folder
  project.entryPointArguments = {"a", "b c"};
  return project;
}

template <typename T>
T AppFunction(const char* name) {
  HMODULE app = GetModuleHandleW(L"engine_loop_app.dll");
  return app ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(app, name))) : nullptr;
}
QWidget* Root() {
  auto root = AppFunction<QWidget* (*)()>("loop_app_root");
  return root ? root() : nullptr;
}
int Paints() {
  auto paints = AppFunction<int (*)()>("loop_app_paints");
  return paints ? paints() : -1;
}

// Runs the thread's messages the way the host does (no Qt loop) until `done` or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(qvtest::scaled(static_cast<int>(timeoutMs)));
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

SIZE ClientSize(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// A visible top-level window standing in for the host's, with the engine's view embedded.
struct Embedded : ::testing::Test {
  void SetUp() override {
    static const bool registered = [] {
      WNDCLASSW top{};
      top.lpfnWndProc = DefWindowProcW;
      top.hInstance = GetModuleHandleW(nullptr);
      top.lpszClassName = kTopClass;
      return RegisterClassW(&top) != 0;
    }();
    ASSERT_TRUE(registered);
    top = CreateWindowExW(0, kTopClass, L"top", WS_OVERLAPPEDWINDOW, 20, 20, 700, 600, nullptr, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
    // Without a top-level window the desktop serves this program none (run_in_wine.sh waits for it):
    // that is not what these tests test.
    ASSERT_NE(top, nullptr) << "the desktop (wine's explorer.exe) gave this program no top-level window: "
                               "CreateWindowExW failed with error "
                            << GetLastError();
    controller = std::make_unique<engine::ViewController>(400, 300, Project());
    ASSERT_NE(controller->engine(), nullptr);
    ASSERT_NE(controller->view(), nullptr);
    view = static_cast<HWND>(controller->view()->GetNativeWindow());
    SetParent(view, top);
    MoveWindow(view, 0, 0, 400, 300, TRUE);
    ShowWindow(top, SW_SHOWNOACTIVATE);
  }
  void TearDown() override {
    controller.reset();
    if (top) DestroyWindow(top);
  }
  // Qt's window in the view: the one child of the holder.
  HWND Content() const { return GetWindow(view, GW_CHILD); }

  HWND top = nullptr;
  HWND view = nullptr;
  std::unique_ptr<engine::ViewController> controller;
};

TEST(Engine, AMissingApplicationLibraryGivesNoEngineAndNoView) {
  engine::ViewController controller(300, 200, Project("no_such_app.dll"));
  EXPECT_EQ(controller.engine(), nullptr);
  EXPECT_EQ(controller.view(), nullptr);
  controller.ForceRedraw();  // harmless without an engine
  EXPECT_FALSE(controller.HandleTopLevelWindowProc(nullptr, WM_DPICHANGED, 0, 0).has_value());
}

TEST_F(Embedded, TheRootFillsTheViewAsANativeChildAndFollowsItsSize) {
  ASSERT_TRUE(PumpUntil([] { return Root() != nullptr; })) << "the entry point never ran";
  QWidget* root = Root();
  HWND content = Content();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(reinterpret_cast<HWND>(root->window()->winId()), content);
  EXPECT_TRUE(GetWindowLongPtrW(content, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(IsChild(top, content));
  EXPECT_EQ(GetAncestor(content, GA_ROOT), top);

  // Sizes are physical on the Win32 side; Qt's are logical, scaled by the monitor's DPI.
  const qreal ratio = root->devicePixelRatioF();
  const char* dpi = std::getenv("QV_EXPECT_DPI");
  if (dpi) EXPECT_DOUBLE_EQ(ratio, std::atoi(dpi) / 96.0);
  for (SIZE size : {SIZE{600, 300}, SIZE{630, 480}, SIZE{240, 720}}) {  // whole logical sizes at 1.5
    MoveWindow(view, 0, 0, size.cx, size.cy, TRUE);
    const bool fitted = PumpUntil([&] {
      const SIZE actual = ClientSize(content);
      return actual.cx == size.cx && actual.cy == size.cy && qRound(root->width() * ratio) == size.cx &&
             qRound(root->height() * ratio) == size.cy;
    });
    EXPECT_TRUE(fitted) << "view " << size.cx << "x" << size.cy << ", Qt's window " << ClientSize(content).cx << "x"
                        << ClientSize(content).cy << ", root " << root->width() << "x" << root->height() << " at "
                        << ratio << " container " << root->window()->width() << "x" << root->window()->height()
                        << " qwindow " << root->window()->windowHandle()->width() << "x"
                        << root->window()->windowHandle()->height() << " visible " << root->window()->isVisible()
                        << " outside " << root->window()->testAttribute(Qt::WA_OutsideWSRange) << " root parent "
                        << (root->parentWidget() == root->window());
  }
}

TEST_F(Embedded, TheFirstFrameComesOnceTheRootIsLaidOutAndPainted) {
  // The host window is hidden until the first frame, as the program keeps it.
  ShowWindow(top, SW_HIDE);
  int paintsAtFrame = -2;
  QSize rootAtFrame;
  int frames = 0;
  controller->engine()->SetNextFrameCallback([&] {
    ++frames;
    paintsAtFrame = Paints();
    if (QWidget* root = Root()) rootAtFrame = root->size();
  });
  controller->ForceRedraw();
  ASSERT_TRUE(PumpUntil([&] { return frames > 0 && Root() != nullptr; }));
  PumpUntil([] { return false; }, 200);
  QWidget* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(frames, 1) << "the callback is one-shot";
  EXPECT_GE(paintsAtFrame, 1) << "the frame came before the root was painted";
  EXPECT_EQ(rootAtFrame, root->window()->size()) << "the frame came before the root was laid out";

  // Redrawing later reports the next frame again.
  controller->engine()->SetNextFrameCallback([&] { ++frames; });
  controller->ForceRedraw();
  EXPECT_TRUE(PumpUntil([&] { return frames == 2; }));
}

TEST_F(Embedded, ThePlatformQueueAndQtsEventsRunUnderTheNativeLoop) {
  ASSERT_TRUE(PumpUntil([] { return Root() != nullptr; }));
  engine::Engine* engine = controller->engine();
  const DWORD uiThread = GetCurrentThreadId();

  // Tasks posted from several threads run on this thread, each thread's in its order.
  constexpr int kThreads = 4, kTasks = 200;
  std::mutex mutex;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> offThread{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kTasks; ++i)
        engine->PostToPlatformThread([&, t, i] {
          if (GetCurrentThreadId() != uiThread) ++offThread;
          std::lock_guard lock(mutex);
          seen[t].push_back(i);
        });
    });
  }
  for (auto& thread : threads) thread.join();

  // Qt's own: a queued call, a timer, and deleteLater asked for from inside a task.
  bool queued = false, timer = false;
  QPointer<QObject> doomed = new QObject;
  QMetaObject::invokeMethod(qApp, [&] { queued = true; }, Qt::QueuedConnection);
  QTimer::singleShot(50, qApp, [&] { timer = true; });
  engine->PostToPlatformThread([object = doomed] { object->deleteLater(); });

  EXPECT_TRUE(PumpUntil([&] {
    std::lock_guard lock(mutex);
    for (const auto& list : seen)
      if (list.size() != kTasks) return false;
    return queued && timer && doomed.isNull();
  })) << "queued " << queued << ", timer " << timer << ", deleted " << doomed.isNull();
  EXPECT_EQ(offThread.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    std::vector<int> expected(kTasks);
    for (int i = 0; i < kTasks; ++i) expected[i] = i;
    EXPECT_EQ(seen[t], expected) << "thread " << t;
  }
}

TEST_F(Embedded, TheHookPassesMessagesOnAndRefitsTheViewAfterADpiChange) {
  ASSERT_TRUE(PumpUntil([] { return Root() != nullptr; }));
  HWND content = Content();
  ASSERT_TRUE(PumpUntil([&] { return ClientSize(content).cx == 400; }));
  // As Qt does for a child window after its parent's DPI change: it rescales itself.
  MoveWindow(content, 0, 0, 600, 450, TRUE);
  RECT suggested{20, 20, 720, 620};
  const auto answer = controller->HandleTopLevelWindowProc(top, WM_DPICHANGED, MAKEWPARAM(144, 144),
                                                           reinterpret_cast<LPARAM>(&suggested));
  EXPECT_FALSE(answer.has_value()) << "the host itself moves its window to the suggested rectangle";
  EXPECT_TRUE(PumpUntil([&] {
    const SIZE size = ClientSize(content);
    return size.cx == 400 && size.cy == 300;
  })) << "Qt's window was not fitted to the view again";

  for (UINT message : {UINT(WM_SIZE), UINT(WM_SETTINGCHANGE), UINT(WM_ACTIVATEAPP), UINT(WM_CLOSE)})
    EXPECT_FALSE(controller->HandleTopLevelWindowProc(top, message, 0, 0).has_value()) << message;
}

TEST_F(Embedded, ShuttingDownRemovesTheViewAndQtsWindow) {
  ASSERT_TRUE(PumpUntil([] { return Root() != nullptr; }));
  QPointer<QWidget> root = Root();
  HWND content = Content();
  controller.reset();
  EXPECT_FALSE(IsWindow(view));
  EXPECT_FALSE(IsWindow(content));
  EXPECT_TRUE(root.isNull());
  EXPECT_EQ(GetWindow(top, GW_CHILD), nullptr);
}

}  // namespace
