#include "not_answering.h"

#include <atomic>
#include <cstdio>
#include <iterator>
#include <thread>

#include "host_texts.h"
#include "running_copy.h"

namespace {

// Closes the message box that the thread `thread` shows, if it shows one now.
void CloseBoxOf(DWORD thread) {
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM) -> BOOL {
        wchar_t className[16] = {};
        GetClassNameW(window, className, static_cast<int>(std::size(className)));
        if (std::wstring(className) == L"#32770") PostMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
      },
      0);
}

}  // namespace

int TellNotAnswering(const std::vector<std::string>& arguments, const std::wstring& keptFolder, DWORD askEveryMs) {
  const bool kept = !arguments.empty() && running_copy::Keep(arguments, keptFolder);
  // Read by the first copy once its loop runs again, even should this start have ended by then.
  running_copy::PostPickUp();
  std::fprintf(stderr, kept ? "Quorvanta is already running and did not answer; what was handed over is kept for it.\n"
                            : "Quorvanta is already running and did not answer.\n");
  std::fflush(stderr);

  std::atomic<bool> answered{false};
  std::atomic<bool> boxGone{false};
  HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const DWORD boxThread = GetCurrentThreadId();
  std::thread asking([&] {
    while (!boxGone) {
      if (!answered && running_copy::AskToPickUp(askEveryMs)) answered = true;
      // Until the box has gone: it may show only after the answer came.
      if (answered) CloseBoxOf(boxThread);
      WaitForSingleObject(wake, answered ? 50 : 250);
    }
  });
  const std::wstring text =
      HostTextForUser(kept ? HostText::RunningNotAnsweringLinkKept : HostText::RunningNotAnswering);
  if (!answered) MessageBoxW(nullptr, text.c_str(), L"Quorvanta", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
  boxGone = true;
  SetEvent(wake);
  asking.join();
  CloseHandle(wake);
  return answered ? 0 : 1;
}
