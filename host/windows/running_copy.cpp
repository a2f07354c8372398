#include "running_copy.h"

#include <cstring>
#include <iterator>

#include "win32_window.h"

namespace running_copy {
namespace {

// Marks a WM_COPYDATA as a hand-over of this program ("QVHO").
constexpr ULONG_PTR kHandOverTag = 0x4F485651;
// The most a hand-over carries; the program's own command line is far shorter.
constexpr DWORD kMaxHandOverBytes = 64 * 1024;

std::wstring DefaultName() {
  // Local: the user's session, whose desktop holds the first copy's window. The user's name keeps
  // a program run as another user in the same session apart.
  std::wstring name = L"Local\\Quorvanta.RunningCopy";
  wchar_t user[257] = {};
  DWORD length = static_cast<DWORD>(std::size(user));
  if (GetUserNameW(user, &length)) name += L"." + std::wstring(user);
  return name;
}

}  // namespace

Role Claim(const std::wstring& name) {
  const std::wstring full = name.empty() ? DefaultName() : name;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, full.c_str());
  // Without the mutex no later start could find this copy either: it runs as a copy of its own.
  if (!mutex) return Role::First;
  const DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return Role::First;  // held until the process ends
  CloseHandle(mutex);
  return Role::Later;
}

bool HandOver(const std::vector<std::string>& arguments, DWORD limitMs) {
  // Each argument followed by a zero byte.
  std::string payload;
  for (const std::string& argument : arguments) {
    payload += argument;
    payload += '\0';
  }
  if (payload.size() > kMaxHandOverBytes) payload.clear();  // the first copy still comes forward
  const ULONGLONG end = GetTickCount64() + limitMs;
  for (;;) {
    // The first copy makes its window as it starts; until then the later start looks again.
    if (HWND window = FindWindowW(kWindowClassName, kWindowTitle)) {
      // Windows lets a program take the foreground only when the one that has it allows: this
      // start, which the user just made, lets the first copy bring its window forward.
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      AllowSetForegroundWindow(process);
      COPYDATASTRUCT data{kHandOverTag, static_cast<DWORD>(payload.size()), payload.data()};
      const ULONGLONG now = GetTickCount64();
      DWORD_PTR answer = 0;
      if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                              static_cast<UINT>(now < end ? end - now : 1), &answer) &&
          answer == TRUE)
        return true;
    }
    if (GetTickCount64() >= end) return false;
    Sleep(20);
  }
}

std::optional<std::vector<std::string>> HandedOverArguments(const COPYDATASTRUCT* data) {
  if (!data || data->dwData != kHandOverTag || data->cbData > kMaxHandOverBytes) return std::nullopt;
  if (data->cbData > 0 && (!data->lpData || static_cast<const char*>(data->lpData)[data->cbData - 1] != '\0'))
    return std::nullopt;
  std::vector<std::string> arguments;
  const char* text = static_cast<const char*>(data->lpData);
  for (DWORD at = 0; at < data->cbData;) {
    const size_t length = std::strlen(text + at);
    arguments.emplace_back(text + at, length);
    at += static_cast<DWORD>(length) + 1;
  }
  return arguments;
}

}  // namespace running_copy
