// The main window with the stub engine: hidden until the first frame, the plugins registered in
// order, the engine's hook and font reload, closing, the window class, DPI scaling, the hand-over
// of a later start; the claim of the one running copy; a later start whose first copy does not
// answer (the message box the user sees, the hand-over kept for the first copy); and the program's
// own texts in the user's language.

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>

#include "deep_links/deep_links_plugin.h"
#include "engine/method_channel.h"
#include "engine/plugin_registrar.h"
#include "engine/win32.h"
#include "host_texts.h"
#include "host_window.h"
#include "not_answering.h"
#include "running_copy.h"
#include "stub_engine.h"
#include "test_time.h"

namespace {

engine::EngineProject Project() {
  engine::EngineProject project;
  project.assetsPath = "data\\assets";
  project.icuDataPath = "data\\icudtl.dat";
  project.appLibraryPath = "data\\app.dll";
  return project;
}

std::vector<std::string> ExpectedRegistrars() {
  std::vector<std::string> names;
  std::stringstream list(QV_EXPECTED_REGISTRARS);
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  return names;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

RECT ClientRect(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

// A folder of the test's own, removed with what is in it.
struct TempFolder {
  TempFolder() {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    path = std::wstring(base) + L"qv-kept-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64());
    CreateDirectoryW(path.c_str(), nullptr);
  }
  ~TempFolder() {
    for (const std::wstring& name : Files()) DeleteFileW((path + L"\\" + name).c_str());
    RemoveDirectoryW(path.c_str());
  }
  std::vector<std::wstring> Files() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
  }
  void Write(const std::wstring& name, const std::string& bytes) const {
    HANDLE file = CreateFileW((path + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }
  std::wstring path;
};

// The message box a thread shows now, or null.
HWND BoxOf(DWORD thread) {
  HWND box = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM found) -> BOOL {
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        if (std::wstring(className) != L"#32770" || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&box));
  return box;
}

// The texts a message box shows (its static controls).
std::wstring BoxText(HWND box) {
  std::wstring text;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM out) -> BOOL {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (_wcsicmp(className, L"Static") != 0) return TRUE;
        wchar_t shown[2048] = {};
        GetWindowTextW(child, shown, 2048);
        *reinterpret_cast<std::wstring*>(out) += shown;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

// The first copy, running but not answering: a window of the program's class and title on a thread
// of its own that reads no messages until the test lets it. Then it answers a request to take what
// is kept, as the program's window does.
class StuckFirstCopy {
 public:
  explicit StuckFirstCopy(std::wstring folder) : folder_(std::move(folder)) {
    respond_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, made] {
      WNDCLASSW windowClass{};
      windowClass.lpfnWndProc = &StuckFirstCopy::Proc;
      windowClass.hInstance = GetModuleHandleW(nullptr);
      windowClass.lpszClassName = kWindowClassName;
      RegisterClassW(&windowClass);
      window_ = CreateWindowExW(0, kWindowClassName, running_copy::kWindowTitle, WS_OVERLAPPEDWINDOW, 0, 0, 200, 200,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
      SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      SetEvent(made);
      WaitForSingleObject(respond_, INFINITE);
      MSG message;
      while (!stop_) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      }
      DestroyWindow(window_);
      UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    });
    WaitForSingleObject(made, INFINITE);
    CloseHandle(made);
  }
  ~StuckFirstCopy() {
    stop_ = true;
    SetEvent(respond_);
    thread_.join();
    CloseHandle(respond_);
  }
  void Respond() { SetEvent(respond_); }
  std::vector<std::string> Taken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
  }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<StuckFirstCopy*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && message == running_copy::PickUpMessage()) {
      const std::vector<std::string> kept = running_copy::TakeKept(self->folder_);
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->taken_.insert(self->taken_.end(), kept.begin(), kept.end());
      return TRUE;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  std::wstring folder_;
  HANDLE respond_ = nullptr;
  HWND window_ = nullptr;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<std::string> taken_;
  std::thread thread_;
};

struct Window : ::testing::Test {
  void SetUp() override { engine::stub::ResetForTesting(); }
  void TearDown() override { engine::stub::ResetForTesting(); }

  // Runs the thread's messages until `done` holds or the time is up; a quit message is noted.
  bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(qvtest::scaled(static_cast<int>(timeoutMs)));
    for (;;) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) quitSeen = true;
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      if (done()) return true;
      if (GetTickCount64() >= end) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }

  void Pump(DWORD ms) {
    PumpUntil([] { return false; }, ms);
  }

  bool quitSeen = false;
};

}  // namespace

TEST_F(Window, CreatedHiddenWithThePluginsRegisteredAndShownAtTheFirstFrame) {
  HostWindow window(Project());
  ASSERT_TRUE(window.OpenWindow(L"Quorvanta", {10, 10}, {460, 900}));
  HWND hwnd = window.window_handle();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_FALSE(IsWindowVisible(hwnd)) << "shown before the engine's first frame";
  EXPECT_EQ(engine::stub::RegistrarNames(), ExpectedRegistrars());

  HWND view = static_cast<HWND>(window.view_controller()->view()->GetNativeWindow());
  EXPECT_EQ(window.child_content(), view);
  EXPECT_EQ(GetParent(view), hwnd);
  RECT viewRect{};
  GetWindowRect(view, &viewRect);
  MapWindowPoints(HWND_DESKTOP, hwnd, reinterpret_cast<POINT*>(&viewRect), 2);
  EXPECT_TRUE(SameRect(viewRect, ClientRect(hwnd))) << Describe(viewRect);

  wchar_t className[64] = {};
  GetClassNameW(hwnd, className, 64);
  EXPECT_EQ(std::wstring(className), L"HOST_RUNNER_WIN32_WINDOW");

  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }));
  const auto events = engine::stub::Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "frame"), events.end());
}

TEST_F(Window, NeverShownWhenTheEngineRendersNoFrame) {
  engine::stub::SetNoFrameForTesting(true);
  HostWindow window(Project());
  ASSERT_TRUE(window.OpenWindow(L"Quorvanta", {10, 10}, {460, 900}));
  Pump(600);
  EXPECT_FALSE(IsWindowVisible(window.window_handle()));
}

TEST_F(Window, AFailedEngineFailsTheOpenAndRegistersNothing) {
  engine::stub::SetFailForTesting(true);
  HWND hwnd = nullptr;
  {
    HostWindow window(Project());
    EXPECT_FALSE(window.OpenWindow(L"Quorvanta", {10, 10}, {460, 900}));
    hwnd = window.window_handle();
    EXPECT_TRUE(engine::stub::RegistrarNames().empty());
    EXPECT_EQ(window.child_content(), nullptr);
    SendMessageW(hwnd, WM_FONTCHANGE, 0, 0);  // no engine: only the base handling
    EXPECT_EQ(engine::stub::FontReloadCount(), 0);
    Pump(300);
    EXPECT_FALSE(IsWindowVisible(hwnd));
  }
  EXPECT_FALSE(IsWindow(hwnd)) << "the hidden window goes with the window object";
}

TEST_F(Window, AMessageTheHookAnswersSkipsTheBaseHandling) {
  HostWindow window(Project());
  ASSERT_TRUE(window.OpenWindow(L"Quorvanta", {10, 10}, {460, 900}));
  HWND hwnd = window.window_handle();
  HWND view = window.child_content();
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }));

  engine::stub::SetHookAnswerForTesting(WM_SIZE, 0);
  const RECT before = ClientRect(view);
  SetWindowPos(hwnd, nullptr, 0, 0, 700, 800, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(SameRect(ClientRect(view), before)) << "the child was resized: " << Describe(ClientRect(view));
  const auto events = engine::stub::Events();
  EXPECT_NE(std::find(events.begin(), events.end(), "hook " + std::to_string(WM_SIZE)), events.end());

  engine::stub::ResetForTesting();  // the hook declines again
  SetWindowPos(hwnd, nullptr, 0, 0, 640, 720, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(SameRect(ClientRect(view), ClientRect(hwnd))) << Describe(ClientRect(view));
}

TEST_F(Window, FontChangeAsksTheEngineToReloadFonts) {
  HostWindow window(Project());
  ASSERT_TRUE(window.OpenWindow(L"Quorvanta", {10, 10}, {460, 900}));
  SendMessageW(window.window_handle(), WM_FONTCHANGE, 0, 0);
  EXPECT_EQ(engine::stub::FontReloadCount(), 1);
}

TEST_F(Window, ClosingShutsTheEngineDownAndEndsTheLoopButKeepsTheClassUntilTheObjectGoes) {
  WNDCLASSW info{};
  {
    HostWindow window(Project());
    ASSERT_TRUE(window.OpenWindow(L"Quorvanta", {10, 10}, {460, 900}));
    window.SetExitOnClose(true);
    HWND hwnd = window.window_handle();
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }));
    EXPECT_EQ(engine::stub::LiveEngineCount(), 1);

    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return quitSeen; })) << "no quit message after the close";
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(window.window_handle(), nullptr);
    EXPECT_EQ(window.view_controller(), nullptr);
    EXPECT_EQ(engine::stub::LiveEngineCount(), 0);
    EXPECT_TRUE(WindowClassRegistered());
    EXPECT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), kWindowClassName, &info));
  }
  EXPECT_EQ(LiveWindowCount(), 0);
  EXPECT_FALSE(WindowClassRegistered());
  EXPECT_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), kWindowClassName, &info));
}

TEST_F(Window, TheEndOfTheSessionShutsTheEngineDownBeforeTheProcessIsEnded) {
  HostWindow window(Project());
  ASSERT_TRUE(window.OpenWindow(L"Quorvanta", {10, 10}, {460, 900}));
  HWND hwnd = window.window_handle();
  EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE) << "the program agrees";
  // A session end that was called off changes nothing.
  SendMessageW(hwnd, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF);
  EXPECT_EQ(engine::stub::LiveEngineCount(), 1);
  // Once the session ends, the engine and its plugins are gone when the message returns.
  SendMessageW(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  EXPECT_EQ(engine::stub::LiveEngineCount(), 0);
  EXPECT_EQ(window.view_controller(), nullptr);
}

TEST_F(Window, AHandOverBringsTheMinimisedWindowBackAndPassesItsLinksOn) {
  HostWindow window(Project());
  ASSERT_TRUE(window.OpenWindow(running_copy::kWindowTitle, {10, 10}, {460, 900}));
  HWND hwnd = window.window_handle();
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }));

  // The application's side of the deep-link plugin: it listens and notes each link.
  engine::BinaryMessenger* messenger =
      engine::PluginRegistrar::FromRef(window.view_controller()->engine()->GetRegistrarForPlugin("DeepLinksPlugin"))
          ->messenger();
  std::vector<std::string> received;
  engine::MethodChannel(messenger, deep_links::kEventChannel)
      .SetMethodCallHandler([&](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        if (const auto* link = call.arguments.Get<std::string>()) received.push_back(*link);
        result->Success();
      });
  bool listening = false;
  engine::MethodChannel(messenger, deep_links::kChannel)
      .InvokeMethod("listen", engine::EncodableValue(), [&](engine::MethodResponse) { listening = true; });
  ASSERT_TRUE(PumpUntil([&] { return listening; }));

  ShowWindow(hwnd, SW_MINIMIZE);
  ASSERT_TRUE(PumpUntil([&] { return IsIconic(hwnd) != FALSE; }));
  // What a later start does: it finds the window and hands over its arguments.
  ASSERT_TRUE(running_copy::HandOver({"two words", "", "quorvanta://share/t1"}, 2000));
  EXPECT_FALSE(IsIconic(hwnd)) << "the window stays minimised";
  EXPECT_TRUE(IsWindowVisible(hwnd));
  ASSERT_TRUE(PumpUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<std::string>{"quorvanta://share/t1"});

  // A hand-over without arguments only brings the window forward; a copy message of another kind
  // is not taken.
  ASSERT_TRUE(running_copy::HandOver({}, 2000));
  COPYDATASTRUCT other{0x1234, 0, nullptr};
  EXPECT_EQ(SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&other)), FALSE);
  Pump(200);
  EXPECT_EQ(received.size(), 1u);
}

// What a later start kept while the window did not answer reaches the deep-link plugin: when the
// window is asked to take it, and when the program starts.
TEST_F(Window, WhatALaterStartKeptIsTakenWhenAskedAndAtTheStart) {
  TempFolder folder;
  ASSERT_TRUE(running_copy::Keep({"quorvanta://share/early"}, folder.path));
  HostWindow window(Project());
  window.SetKeptFolder(folder.path);
  ASSERT_TRUE(window.OpenWindow(running_copy::kWindowTitle, {10, 10}, {460, 900}));
  HWND hwnd = window.window_handle();
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(hwnd) != FALSE; }));
  EXPECT_TRUE(folder.Files().empty()) << "taken at the start";

  engine::BinaryMessenger* messenger =
      engine::PluginRegistrar::FromRef(window.view_controller()->engine()->GetRegistrarForPlugin("DeepLinksPlugin"))
          ->messenger();
  std::vector<std::string> received;
  engine::MethodChannel(messenger, deep_links::kEventChannel)
      .SetMethodCallHandler([&](const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result) {
        if (const auto* link = call.arguments.Get<std::string>()) received.push_back(*link);
        result->Success();
      });
  engine::MethodChannel(messenger, deep_links::kChannel)
      .InvokeMethod("listen", engine::EncodableValue(), [](engine::MethodResponse) {});
  ASSERT_TRUE(PumpUntil([&] { return received.size() == 1; }));
  EXPECT_EQ(received.front(), "quorvanta://share/early");

  ASSERT_TRUE(running_copy::Keep({"quorvanta://share/late"}, folder.path));
  EXPECT_TRUE(running_copy::AskToPickUp(2000));
  ASSERT_TRUE(PumpUntil([&] { return received.size() == 2; }));
  EXPECT_EQ(received.back(), "quorvanta://share/late");
  EXPECT_TRUE(folder.Files().empty());
}

TEST(RunningCopy, KeptHandOversAreTakenOnceInTheOrderTheyWereKept) {
  TempFolder folder;
  ASSERT_TRUE(running_copy::Keep({"quorvanta://share/a", ""}, folder.path));
  Sleep(20);  // a later keep is named by a later time
  ASSERT_TRUE(running_copy::Keep({"quorvanta://record"}, folder.path));
  // What is not a complete hand-over adds nothing: one being written, and one cut off.
  folder.Write(L"0000000000000000-1.args.part", std::string("quorvanta://share/half\0", 23));
  folder.Write(L"0000000000000000-2.args", "quorvanta://share/cut");
  EXPECT_EQ(running_copy::TakeKept(folder.path),
            (std::vector<std::string>{"quorvanta://share/a", "", "quorvanta://record"}));
  EXPECT_EQ(folder.Files(), std::vector<std::wstring>{L"0000000000000000-1.args.part"}) << "each taken once";
  EXPECT_TRUE(running_copy::TakeKept(folder.path).empty());
  EXPECT_TRUE(running_copy::TakeKept(L"").empty());
  EXPECT_FALSE(running_copy::Keep({"quorvanta://x"}, L"")) << "no folder to keep it in";
}

// The first copy does not answer a later start: the user sees a message box that says so (and that
// the link is kept), and the link waits in a file for the first copy. Once the first copy answers,
// it takes the link and the box goes by itself; a box the user closes first leaves the link waiting.
TEST(NotAnswering, TheUserIsToldAndTheLinkWaitsForTheFirstCopy) {
  for (const bool userCloses : {false, true}) {
    SCOPED_TRACE(userCloses ? "the user closes the box" : "the first copy answers");
    TempFolder folder;
    StuckFirstCopy first(folder.path);
    std::atomic<int> code{-1};
    std::atomic<DWORD> boxThread{0};
    std::thread later([&] {
      boxThread = GetCurrentThreadId();
      code = TellNotAnswering({"quorvanta://share/t9"}, folder.path, 200);
    });
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(qvtest::scaled(10000));
    HWND box = nullptr;
    while (!box && GetTickCount64() < end) {
      if (boxThread) box = BoxOf(boxThread);
      Sleep(20);
    }
    ASSERT_NE(box, nullptr) << "no message box";
    EXPECT_EQ(BoxText(box), HostTextForUser(HostText::RunningNotAnsweringLinkKept));
    EXPECT_EQ(folder.Files().size(), 1u) << "the link waits for the first copy";
    EXPECT_EQ(code, -1) << "the box waits";
    if (userCloses) {
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      later.join();
      EXPECT_EQ(code, 1);
      EXPECT_EQ(folder.Files().size(), 1u) << "still waiting";
      first.Respond();  // its loop runs again: it reads the request that was posted to it
    } else {
      first.Respond();
      later.join();
      EXPECT_EQ(code, 0) << "the box went by itself";
    }
    while (first.Taken().empty() && GetTickCount64() < end) Sleep(20);
    EXPECT_EQ(first.Taken(), std::vector<std::string>{"quorvanta://share/t9"});
    EXPECT_TRUE(folder.Files().empty());
  }
}

TEST(HostTexts, TheUsersLanguagesChooseTheCatalogueClass) {
  const struct {
    std::vector<std::string> preferred;
    const char* locale;
  } cases[] = {
      {{"de-DE"}, "de"},
      {{"zh-Hant-TW"}, "zh_Hant_TW"},
      {{"zh-TW"}, "zh_Hant_TW"},
      {{"zh-Hant-HK"}, "zh_Hant"},
      {{"zh-CN"}, "zh"},
      {{"pt-BR"}, "pt"},
      {{"iw-IL"}, "he"},
      {{"tl-PH"}, "fil"},
      {{"xx-YY", "fr-CA"}, "fr"},
      {{"xx"}, "en"},
      {{}, "en"},
  };
  for (const auto& c : cases) {
    const std::string first = c.preferred.empty() ? "(none)" : c.preferred.front();
    EXPECT_EQ(HostLocaleFor(c.preferred), c.locale) << first;
  }
  EXPECT_EQ(HostTextIn(HostText::RunningNotAnswering, "de").rfind(L"Quorvanta l\u00e4uft", 0), 0u);
  EXPECT_EQ(HostTextIn(HostText::RunningNotAnswering, "xx"), HostTextIn(HostText::RunningNotAnswering, "en"));
  EXPECT_NE(HostTextIn(HostText::RunningNotAnswering, "ar"), HostTextIn(HostText::RunningNotAnswering, "en"));
  EXPECT_NE(HostTextIn(HostText::RunningNotAnswering, "en"), HostTextIn(HostText::RunningNotAnsweringLinkKept, "en"));
}

TEST(RunningCopy, AHandOverWithoutTheFirstCopysWindowEndsAtItsLimit) {
  EXPECT_FALSE(running_copy::HandOver({"quorvanta://record"}, 300));
}

TEST(RunningCopy, OneClaimHoldsUntilItsHolderEndsHoweverItEnds) {
  const std::wstring name = L"Local\\QuorvantaTest.RunningCopy." + std::to_wstring(GetCurrentProcessId());
  // Each claim from a thread of its own, as from a process of its own (the thread that holds the
  // claim would get it again).
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE claimed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  running_copy::Role firstRole{};
  std::thread first([&] {
    firstRole = running_copy::Claim(name);
    SetEvent(claimed);
    WaitForSingleObject(release, INFINITE);
    // Ends without letting go, as a copy that crashed.
  });
  WaitForSingleObject(claimed, INFINITE);
  EXPECT_EQ(firstRole, running_copy::Role::First);
  running_copy::Role laterRole{};
  std::thread([&] { laterRole = running_copy::Claim(name); }).join();
  EXPECT_EQ(laterRole, running_copy::Role::Later);
  SetEvent(release);
  first.join();
  running_copy::Role afterRole{};
  std::thread([&] { afterRole = running_copy::Claim(name); }).join();
  EXPECT_EQ(afterRole, running_copy::Role::First) << "the claim of a copy that ended is not taken over";
  CloseHandle(claimed);
  CloseHandle(release);
}

TEST(RunningCopy, OnlyAWellFormedHandOverIsRead) {
  auto read = [](ULONG_PTR tag, const std::string& bytes) {
    COPYDATASTRUCT data{tag, static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
    return running_copy::HandedOverArguments(&data);
  };
  constexpr ULONG_PTR kTag = 0x4F485651;
  using Arguments = std::vector<std::string>;
  constexpr char kThree[] = "a b\0\0quorvanta://x";  // the array's own zero ends the last one
  EXPECT_EQ(read(kTag, std::string(kThree, sizeof kThree)), (Arguments{"a b", "", "quorvanta://x"}));
  EXPECT_EQ(read(kTag, std::string()), Arguments{});
  EXPECT_EQ(read(kTag + 1, std::string("a\0", 2)), std::nullopt) << "another tag";
  EXPECT_EQ(read(kTag, std::string("a")), std::nullopt) << "not ended";
  EXPECT_EQ(read(kTag, std::string(64 * 1024 + 1, '\0')), std::nullopt) << "too long";
  EXPECT_EQ(running_copy::HandedOverArguments(nullptr), std::nullopt);
}

TEST_F(Window, OpeningAgainReplacesTheFirstNativeWindow) {
  Win32Window window;
  ASSERT_TRUE(window.OpenWindow(L"first", {10, 10}, {300, 300}));
  HWND first = window.window_handle();
  ASSERT_TRUE(window.OpenWindow(L"second", {20, 20}, {300, 300}));
  EXPECT_FALSE(IsWindow(first));
  EXPECT_TRUE(IsWindow(window.window_handle()));
}

TEST_F(Window, DpiChangeMovesToTheSuggestedRectangle) {
  Win32Window window;
  ASSERT_TRUE(window.OpenWindow(L"dpi", {10, 10}, {460, 900}));
  HWND hwnd = window.window_handle();
  RECT suggested{100, 120, 700, 900};
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_TRUE(SameRect(WindowRect(hwnd), suggested)) << Describe(WindowRect(hwnd));
}

TEST(TitleBar, TheSettingMapsZeroToDarkAndAnythingElseToLight) {
  const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  const wchar_t* value = L"AppsUseLightTheme";
  auto setDword = [&](DWORD v) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, value, REG_DWORD, &v, sizeof(v)), ERROR_SUCCESS);
  };
  setDword(0);
  EXPECT_EQ(TitleBarDarkModeSetting(), std::optional<bool>(true));
  setDword(1);
  EXPECT_EQ(TitleBarDarkModeSetting(), std::optional<bool>(false));
  setDword(7);
  EXPECT_EQ(TitleBarDarkModeSetting(), std::optional<bool>(false));
  const wchar_t text[] = L"0";
  RegSetKeyValueW(HKEY_CURRENT_USER, key, value, REG_SZ, text, sizeof(text));
  EXPECT_EQ(TitleBarDarkModeSetting(), std::nullopt) << "another type is not read";
  RegDeleteKeyValueW(HKEY_CURRENT_USER, key, value);
  EXPECT_EQ(TitleBarDarkModeSetting(), std::nullopt);

  // Applying it never fails the window, whatever the system's window manager supports.
  Win32Window window;
  setDword(0);
  EXPECT_TRUE(window.OpenWindow(L"theme", {10, 10}, {200, 200}));
  SendMessageW(window.window_handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
  RegDeleteKeyValueW(HKEY_CURRENT_USER, key, value);
}

// Run once per DPI with the prefix's LogPixels set (QV_EXPECT_DPI names it), on a display that holds
// the whole window and on one that is smaller than it (QV_SMALL_SCREEN set).
TEST(Dpi, TheWindowIsScaledByTheMonitorsDpiAndOpensInsideTheWorkArea) {
  const char* expected = std::getenv("QV_EXPECT_DPI");
  if (!expected) GTEST_SKIP() << "QV_EXPECT_DPI is not set";
  const int dpi = std::atoi(expected);
  const bool smallScreen = std::getenv("QV_SMALL_SCREEN") != nullptr;
  struct Row {
    int dpi;
    RECT rect;  // left, top, right, bottom
  } rows[] = {
      {96, {10, 10, 10 + 460, 10 + 900}},
      {120, {12, 12, 12 + 575, 12 + 1125}},
      {144, {15, 15, 15 + 690, 15 + 1350}},
  };
  const Row* row = nullptr;
  for (const auto& r : rows) {
    if (r.dpi == dpi) row = &r;
  }
  ASSERT_NE(row, nullptr) << "no expectation for " << dpi << " DPI";

  HMONITOR monitor = MonitorFromPoint(POINT{10, 10}, MONITOR_DEFAULTTONEAREST);
  ASSERT_EQ(engine::GetDpiForMonitor(monitor), static_cast<unsigned>(dpi));
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
  const RECT work = info.rcWork;

  Win32Window window;
  ASSERT_TRUE(window.OpenWindow(L"dpi", {10, 10}, {460, 900})) << "error " << GetLastError();
  const RECT opened = WindowRect(window.window_handle());
  std::printf("%d DPI, screen %dx%d, work area %s, window %s\n", dpi, GetSystemMetrics(SM_CXSCREEN),
              GetSystemMetrics(SM_CYSCREEN), Describe(work).c_str(), Describe(opened).c_str());

  EXPECT_TRUE(opened.left >= work.left && opened.top >= work.top && opened.right <= work.right &&
              opened.bottom <= work.bottom)
      << Describe(opened) << " is not inside the work area " << Describe(work);
  if (!smallScreen) {
    EXPECT_TRUE(SameRect(opened, row->rect)) << Describe(opened);
    return;
  }
  // Taller than the work area: as tall as the work area and so at its top; as wide as asked and at
  // the asked left edge.
  ASSERT_GT(row->rect.bottom, work.bottom) << "the display holds the whole window: " << Describe(work);
  EXPECT_EQ(opened.bottom - opened.top, work.bottom - work.top) << Describe(opened);
  EXPECT_EQ(opened.top, work.top);
  EXPECT_EQ(opened.left, row->rect.left);
  EXPECT_EQ(opened.right - opened.left, row->rect.right - row->rect.left);
}
