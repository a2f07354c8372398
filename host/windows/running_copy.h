#pragma once
// One running copy of the program per user, decided before anything else of the program starts.
// The first copy holds a mutex named for the user's session for as long as it runs (Windows lets
// go of it when the process ends, however it ends). A later start finds it held, hands its
// arguments to the first copy's window (WM_COPYDATA) and ends: it opens no window, loads neither
// the engine nor the application and runs no message loop. The first copy's window answers the
// hand-over (HandOverArguments).
//
// A first copy that does not take the arguments in time is running but not answering (its window's
// thread is busy, or it has no window yet). The later start then keeps the arguments for it, each
// hand-over in a file of its own in a folder of the user's (KeptFolder), complete before it gets
// its name, and asks the first copy's window to take them (PickUpMessage): with a posted message,
// which it reads once its loop runs again, and again and again while the later start tells the user
// (not_answering.h). The first copy also takes what is kept when it starts and at every hand-over,
// so a link is never lost, not even when the later start has ended first.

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

// The folder where a later start keeps what it could not hand over: "Quorvanta\HandedOver" in the
// user's local application data; empty when that folder is not known.
std::wstring KeptFolder();
// Keeps `arguments` (UTF-8) in `folder` for the first copy. False when they could not be written.
bool Keep(const std::vector<std::string>& arguments, const std::wstring& folder);
// In the first copy: the arguments kept in `folder`, in the order they were kept; their files are
// removed. A file that is not a complete hand-over is removed and adds nothing.
std::vector<std::string> TakeKept(const std::wstring& folder);

// The message that asks the first copy's window to take what is kept and come forward; the window
// answers TRUE.
UINT PickUpMessage();
// The first copy's top-level window, or null.
HWND FirstCopyWindow();
// Posts PickUpMessage to the first copy's window, when there is one; nothing waits for it.
void PostPickUp();
// Sends PickUpMessage to the first copy's window and waits at most `limitMs` for the answer; true
// when the window took what is kept.
bool AskToPickUp(DWORD limitMs);

// The top-level window of the program that a later start looks for: its class and title.
inline constexpr const wchar_t* kWindowTitle = L"Quorvanta";

}  // namespace running_copy
