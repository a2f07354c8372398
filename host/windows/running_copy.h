#pragma once
// One running copy of the program per user, decided before anything else of the program starts.
// The first copy holds a mutex named for the user's session for as long as it runs (Windows lets
// go of it when the process ends, however it ends). A later start finds it held, hands its
// arguments to the first copy's window (WM_COPYDATA) and ends: it opens no window, loads neither
// the engine nor the application and runs no message loop. The first copy's window answers the
// hand-over (HandOverArguments).

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace running_copy {

enum class Role { First, Later };

// Claims the user's running copy under `name` (kept for the life of the process when First).
// A claim left by a copy that ended without letting go is taken over.
Role Claim(const std::wstring& name = L"");

// In a later start: hands `arguments` (UTF-8) to the first copy's top-level window, which comes
// forward. True when it took them within `limitMs` (a first copy still starting may not have
// its window yet, or not answer it yet).
bool HandOver(const std::vector<std::string>& arguments, DWORD limitMs);

// In the first copy: the arguments of a hand-over that `data` (of a WM_COPYDATA) carries, or
// nothing when it is not one.
std::optional<std::vector<std::string>> HandedOverArguments(const COPYDATASTRUCT* data);

// The top-level window of the program that a later start looks for: its class and title.
inline constexpr const wchar_t* kWindowTitle = L"Quorvanta";

}  // namespace running_copy
