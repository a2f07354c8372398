#include "running_copy.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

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

// The arguments a hand-over carries: each followed by a zero byte.
std::string Payload(const std::vector<std::string>& arguments) {
  std::string payload;
  for (const std::string& argument : arguments) {
    payload += argument;
    payload += '\0';
  }
  return payload;
}

// The arguments of a payload, or nothing when it is not a complete one.
std::optional<std::vector<std::string>> ArgumentsOf(const char* bytes, DWORD size) {
  if (size > kMaxHandOverBytes) return std::nullopt;
  if (size > 0 && (!bytes || bytes[size - 1] != '\0')) return std::nullopt;
  std::vector<std::string> arguments;
  for (DWORD at = 0; at < size;) {
    const size_t length = std::strlen(bytes + at);
    arguments.emplace_back(bytes + at, length);
    at += static_cast<DWORD>(length) + 1;
  }
  return arguments;
}

constexpr wchar_t kKeptSuffix[] = L".args";

// The whole content of a small file, or nothing.
std::optional<std::string> ReadSmallFile(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string content(kMaxHandOverBytes + 1, '\0');
  DWORD total = 0;
  for (DWORD got = 0; total < content.size(); total += got) {
    if (!ReadFile(file, content.data() + total, static_cast<DWORD>(content.size()) - total, &got, nullptr) || got == 0)
      break;
  }
  CloseHandle(file);
  if (total > kMaxHandOverBytes) return std::nullopt;
  content.resize(total);
  return content;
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
  std::string payload = Payload(arguments);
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
  if (!data || data->dwData != kHandOverTag) return std::nullopt;
  return ArgumentsOf(static_cast<const char*>(data->lpData), data->cbData);
}

std::wstring KeptFolder() {
  wchar_t* local = nullptr;
  std::wstring folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &local)) && local)
    folder = std::wstring(local) + L"\\Quorvanta\\HandedOver";
  CoTaskMemFree(local);
  return folder;
}

bool Keep(const std::vector<std::string>& arguments, const std::wstring& folder) {
  const std::string payload = Payload(arguments);
  if (folder.empty() || payload.size() > kMaxHandOverBytes) return false;
  // The folder and its parents; one that exists already is fine.
  const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS && made != ERROR_FILE_EXISTS) return false;
  // Named by the time it was kept, so that the first copy takes them in order, and by this process.
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  std::wstring name(16, L'0');
  for (int i = 15, shift = 0; i >= 0; --i, shift += 4) name[i] = L"0123456789abcdef"[(ticks >> shift) & 0xf];
  name += L"-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring path = folder + L"\\" + name + kKeptSuffix;
  const std::wstring part = path + L".part";
  HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool complete = WriteFile(file, payload.data(), static_cast<DWORD>(payload.size()), &written, nullptr) &&
                        written == payload.size() && FlushFileBuffers(file);
  CloseHandle(file);
  // Only a complete file gets the name the first copy looks for.
  if (!complete || !MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(part.c_str());
    return false;
  }
  return true;
}

std::vector<std::string> TakeKept(const std::wstring& folder) {
  std::vector<std::string> arguments;
  if (folder.empty()) return arguments;
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + L"\\*" + kKeptSuffix).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return arguments;
  do {
    const std::wstring name = found.cFileName;
    // The pattern also matches longer extensions on some file systems: only ".args" itself.
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.size() > std::size(kKeptSuffix) - 1 &&
        name.compare(name.size() - (std::size(kKeptSuffix) - 1), std::wstring::npos, kKeptSuffix) == 0)
      names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  for (const std::wstring& name : names) {
    const std::wstring path = folder + L"\\" + name;
    const std::optional<std::string> content = ReadSmallFile(path);
    // Removed before its arguments are passed on: a file is taken once, whatever follows.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) continue;
    if (!content) continue;
    if (auto kept = ArgumentsOf(content->data(), static_cast<DWORD>(content->size())))
      arguments.insert(arguments.end(), kept->begin(), kept->end());
  }
  return arguments;
}

UINT PickUpMessage() {
  static const UINT message = RegisterWindowMessageW(L"Quorvanta.TakeWhatIsKept");
  return message;
}

HWND FirstCopyWindow() { return FindWindowW(kWindowClassName, kWindowTitle); }

void PostPickUp() {
  if (HWND window = FirstCopyWindow()) PostMessageW(window, PickUpMessage(), 0, 0);
}

bool AskToPickUp(DWORD limitMs) {
  HWND window = FirstCopyWindow();
  if (!window) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  AllowSetForegroundWindow(process);
  DWORD_PTR answer = 0;
  return SendMessageTimeoutW(window, PickUpMessage(), 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, limitMs, &answer) &&
         answer == TRUE;
}

}  // namespace running_copy
