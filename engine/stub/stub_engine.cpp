// The stub engine for the Windows program's tests: the engine's interface on plain Win32.

#include "stub_engine.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <utility>

#include "engine/engine.h"
#include "engine/task_runner.h"

namespace engine {
namespace stub {
namespace {

// Posted to the task window to have its thread empty the task queue.
constexpr UINT kRunTasks = WM_APP + 1;
constexpr UINT_PTR kFrameTimer = 1;
constexpr wchar_t kTaskClass[] = L"QV_STUB_ENGINE_TASKS";
constexpr wchar_t kViewClass[] = L"QV_STUB_ENGINE_VIEW";

// What the tests read and set, shared by all controllers in the process and guarded by mutex. An
// unset fail or noFrame means that the test has no say and the environment decides.
struct State {
  std::mutex mutex;
  std::vector<std::string> events;
  std::optional<bool> fail;
  std::optional<bool> noFrame;
  std::map<unsigned, intptr_t> hookAnswers;
  int liveEngines = 0;
};

State& state() {
  static State instance;
  return instance;
}

// An unset variable and an empty one look the same to callers.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Keeps the event for Events() and, where a log path is set, appends it to that file. The file is
// closed after each event, so another process can read the line at once; binary mode keeps the
// line end a bare \n.
void Record(const std::string& event) {
  {
    std::lock_guard lock(state().mutex);
    state().events.push_back(event);
  }
  const std::string path = Env("QV_STUB_ENGINE_LOG");
  if (path.empty()) return;
  if (FILE* file = std::fopen(path.c_str(), "ab")) {
    std::fprintf(file, "%s\n", event.c_str());
    std::fclose(file);
  }
}

void RegisterClasses() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  WNDCLASSW tasks{};
  tasks.lpfnWndProc = DefWindowProcW;  // replaced per window below
  tasks.hInstance = GetModuleHandleW(nullptr);
  tasks.lpszClassName = kTaskClass;
  RegisterClassW(&tasks);
  WNDCLASSW view{};
  view.style = CS_HREDRAW | CS_VREDRAW;
  view.lpfnWndProc = DefWindowProcW;
  view.hInstance = GetModuleHandleW(nullptr);
  view.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  view.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  view.lpszClassName = kViewClass;
  RegisterClassW(&view);
}

// The platform thread's queue: tasks are run from the thread's message loop.
class WindowTaskRunner : public TaskRunner {
 public:
  explicit WindowTaskRunner(HWND window) : window_(window) {}
  // The task is queued before the message is posted, so the window's thread finds it there. One
  // message may run several tasks; the messages left over then find an empty queue and do nothing.
  void Post(std::function<void()> task) override {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    PostMessageW(window_, kRunTasks, 0, 0);
  }
  void RunPending() {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // The lock is released by now, since a task may itself post and Post takes the same mutex.
      task();
    }
  }
  void Drop() {
    std::lock_guard lock(mutex_);
    tasks_.clear();
  }

 private:
  HWND window_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

class StubView : public EngineView {
 public:
  explicit StubView(HWND window) : window_(window) {}
  // The window may be gone already: destroying a parent window destroys its children, and the host
  // may have adopted this one.
  ~StubView() override {
    if (IsWindow(window_)) DestroyWindow(window_);
  }
  void* GetNativeWindow() override { return window_; }
  HWND window() const { return window_; }

 private:
  HWND window_;
};

class StubEngine : public Engine {
 public:
  StubEngine(HWND taskWindow, StubView* view, int frameDelayMs, bool noFrame, bool closeAfterFrame)
      : taskWindow_(taskWindow),
        runner_(taskWindow),
        messenger_(CreateMessenger(&runner_)),
        view_(view),
        frameDelayMs_(frameDelayMs),
        noFrame_(noFrame),
        closeAfterFrame_(closeAfterFrame) {
    // The pointer is stored before the procedure is swapped, so TaskProc finds its engine from the
    // first message on.
    SetWindowLongPtrW(taskWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(taskWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TaskProc));
  }

  ~StubEngine() override {
    KillTimer(taskWindow_, kFrameTimer);
    // Plugins first, newest first; the messenger outlives them.
    while (!order_.empty()) {
      registrars_.erase(order_.back());
      order_.pop_back();
    }
    runner_.Drop();
    // DestroyWindow still sends messages to TaskProc; with the pointer cleared they go to
    // DefWindowProcW instead of an engine being torn down.
    SetWindowLongPtrW(taskWindow_, GWLP_USERDATA, 0);
    DestroyWindow(taskWindow_);
  }

  EnginePluginRegistrarRef GetRegistrarForPlugin(const std::string& name) override {
    // Each request is recorded, also for a name that already has its registrar, so RegistrarNames
    // can list a name twice.
    Record("registrar " + name);
    auto& slot = registrars_[name];
    if (!slot) {
      slot = std::make_unique<PluginRegistrar>(name, messenger_.get(), &runner_);
      order_.push_back(name);
    }
    return slot->ref();
  }
  void SetNextFrameCallback(std::function<void()> callback) override { nextFrame_ = std::move(callback); }
  void ReloadSystemFonts() override { Record("reload-fonts"); }
  void PostToPlatformThread(std::function<void()> task) override { runner_.Post(std::move(task)); }
  BinaryMessenger* messenger() override { return messenger_.get(); }

  // Setting the timer again under the same id replaces the pending one, so several requests within
  // the delay give one frame, counted from the last request.
  void ScheduleFrame() {
    if (noFrame_ || NoFrameOverride()) return;
    SetTimer(taskWindow_, kFrameTimer, static_cast<UINT>(frameDelayMs_), nullptr);
  }

 private:
  // Works alongside noFrame_: either one holds the frame back, so a test's false doesn't lift a
  // noFrame_ set at construction.
  static bool NoFrameOverride() {
    std::lock_guard lock(state().mutex);
    return state().noFrame.value_or(false);
  }

  void Frame() {
    // A window timer keeps firing until it is killed, and a request is for one frame.
    KillTimer(taskWindow_, kFrameTimer);
    Record("frame");
    // The callback is taken out before it runs, so it runs once and may set the next one itself.
    if (auto callback = std::exchange(nextFrame_, nullptr)) callback();
    if (closeAfterFrame_ && !closed_) {
      // Set before the close is posted, so later frames don't ask again. Posting lets this frame
      // finish before the window handles the close.
      closed_ = true;
      if (HWND top = GetAncestor(view_->window(), GA_ROOT); top && top != view_->window())
        PostMessageW(top, WM_CLOSE, 0, 0);
    }
  }

  static LRESULT CALLBACK TaskProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<StubEngine*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self && message == kRunTasks) {
      self->runner_.RunPending();
      return 0;
    }
    if (self && message == WM_TIMER && wparam == kFrameTimer) {
      self->Frame();
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  HWND taskWindow_;
  // Declared before the messenger, which holds a pointer to it: the runner is made first and
  // destroyed last.
  WindowTaskRunner runner_;
  std::unique_ptr<BinaryMessenger> messenger_;
  // Not owned; ~ViewController destroys the engine before the view.
  StubView* view_;
  int frameDelayMs_;
  bool noFrame_;
  bool closeAfterFrame_;
  bool closed_ = false;
  std::map<std::string, std::unique_ptr<PluginRegistrar>> registrars_;
  std::vector<std::string> order_;
  std::function<void()> nextFrame_;
};

}  // namespace

std::vector<std::string> Events() {
  std::lock_guard lock(state().mutex);
  return state().events;
}

std::vector<std::string> RegistrarNames() {
  std::vector<std::string> names;
  for (const auto& event : Events()) {
    // The prefix is 10 characters long, so "registrar foo" gives "foo".
    if (event.rfind("registrar ", 0) == 0) names.push_back(event.substr(10));
  }
  return names;
}

int FontReloadCount() {
  int count = 0;
  for (const auto& event : Events()) count += event == "reload-fonts";
  return count;
}

int LiveEngineCount() {
  std::lock_guard lock(state().mutex);
  return state().liveEngines;
}

// Overrides QV_STUB_ENGINE_FAIL in both directions for controllers made from now on, until
// ResetForTesting.
void SetFailForTesting(bool fail) {
  std::lock_guard lock(state().mutex);
  state().fail = fail;
}

void SetNoFrameForTesting(bool noFrame) {
  std::lock_guard lock(state().mutex);
  state().noFrame = noFrame;
}

// Applies at once to every controller, including those already made, because the table is searched
// anew for each message.
void SetHookAnswerForTesting(unsigned message, intptr_t result) {
  std::lock_guard lock(state().mutex);
  state().hookAnswers[message] = result;
}

// liveEngines is left alone: it counts controllers that still exist, and each of them will
// subtract itself when it goes.
void ResetForTesting() {
  std::lock_guard lock(state().mutex);
  state().events.clear();
  state().fail.reset();
  state().noFrame.reset();
  state().hookAnswers.clear();
}

}  // namespace stub

struct ViewController::Impl {
  HWND holder = nullptr;  // hidden parent of the view until the host adopts it
  std::unique_ptr<stub::StubView> view;
  std::unique_ptr<stub::StubEngine> engine;
  std::map<unsigned, intptr_t> hookAnswers;
};

// A failure is reported by leaving impl_ empty, so engine() and view() return null; no exception
// is thrown for it here.
ViewController::ViewController(int width, int height, const EngineProject& project) {
  using namespace stub;
  bool fail = Env("QV_STUB_ENGINE_FAIL") == "1";
  {
    std::lock_guard lock(state().mutex);
    if (state().fail) fail = *state().fail;
  }
  if (fail) {
    std::fprintf(stderr, "Failed to create view controller.\n");
    std::fflush(stderr);
    return;
  }
  for (const auto& argument : project.entryPointArguments) Record("argument " + argument);

  RegisterClasses();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto impl = std::make_unique<Impl>();
  // Created without WS_VISIBLE, so the view inside stays unseen, although it has that style
  // itself, until it gets a visible parent.
  impl->holder =
      CreateWindowExW(0, kTaskClass, L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, instance, nullptr);
  // A message-only window: it is never shown and just receives the queue's messages and the frame
  // timer.
  HWND taskWindow = CreateWindowExW(0, kTaskClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  HWND viewWindow = impl->holder ? CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                                   impl->holder, nullptr, instance, nullptr)
                                 : nullptr;
  if (!impl->holder || !taskWindow || !viewWindow) {
    // The view goes before the holder, whose destruction would take its child along and leave this
    // handle stale.
    if (viewWindow) DestroyWindow(viewWindow);
    if (taskWindow) DestroyWindow(taskWindow);
    if (impl->holder) DestroyWindow(impl->holder);
    std::fprintf(stderr, "Failed to create view controller.\n");
    std::fflush(stderr);
    return;
  }

  const std::string delay = Env("QV_STUB_ENGINE_FRAME_DELAY_MS");
  // Text that isn't a number gives 0, and anything below 1 is raised to 1 when the engine is made;
  // "250" gives 250.
  const int frameDelayMs = delay.empty() ? 100 : std::atoi(delay.c_str());
  impl->view = std::make_unique<StubView>(viewWindow);
  impl->engine = std::make_unique<StubEngine>(taskWindow, impl->view.get(), frameDelayMs > 0 ? frameDelayMs : 1,
                                              Env("QV_STUB_ENGINE_NO_FRAME") == "1",
                                              Env("QV_STUB_ENGINE_CLOSE_AFTER_FRAME") == "1");

  std::stringstream hooks(Env("QV_STUB_ENGINE_HOOK"));
  for (std::string item; std::getline(hooks, item, ',');) {
    // Base 0 accepts decimal and 0x forms: "0x10,17" makes messages 16 and 17 both answer 0. Empty
    // items are skipped.
    if (!item.empty()) impl->hookAnswers[static_cast<unsigned>(std::strtoul(item.c_str(), nullptr, 0))] = 0;
  }
  {
    std::lock_guard lock(state().mutex);
    ++state().liveEngines;
  }
  impl_ = std::move(impl);
}

ViewController::~ViewController() {
  if (!impl_) return;
  stub::Record("shutdown");
  // The engine holds a plain pointer to the view, so it goes first; the holder goes last, after
  // the view that may still be its child.
  impl_->engine.reset();
  impl_->view.reset();
  if (impl_->holder) DestroyWindow(impl_->holder);
  std::lock_guard lock(stub::state().mutex);
  --stub::state().liveEngines;
}

Engine* ViewController::engine() { return impl_ ? impl_->engine.get() : nullptr; }
EngineView* ViewController::view() { return impl_ ? impl_->view.get() : nullptr; }

void ViewController::ForceRedraw() {
  if (!impl_) return;
  InvalidateRect(impl_->view->window(), nullptr, TRUE);
  impl_->engine->ScheduleFrame();
}

// Answers from the message number alone. A test's answer wins over one from the environment, and
// only answered messages are recorded; no value means that the stub has no answer for it.
std::optional<intptr_t> ViewController::HandleTopLevelWindowProc(void*, unsigned message, uintptr_t, intptr_t) {
  if (!impl_) return std::nullopt;
  std::optional<intptr_t> answer;
  {
    std::lock_guard lock(stub::state().mutex);
    if (auto it = stub::state().hookAnswers.find(message); it != stub::state().hookAnswers.end()) answer = it->second;
  }
  if (auto it = impl_->hookAnswers.find(message); !answer && it != impl_->hookAnswers.end()) answer = it->second;
  if (answer) stub::Record("hook " + std::to_string(message));
  return answer;
}

}  // namespace engine
