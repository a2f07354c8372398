/*
 * Checks and converts text for the plugins and passes a target to the system's default program.
 * The text helpers keep no state. Opening has two forms chosen at compile time: ShellExecuteW on
 * Windows, where the target first goes through the strict UTF-8 conversion, and a spawned xdg-open
 * elsewhere.
 */
#include "common/system_open.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;
#endif

namespace qv_plugins {

bool HasNoBlankOrControl(std::string_view text) {
  // Unsigned, so that UTF-8 bytes from 0x80 up pass; as negative signed values they would count as
  // below 0x20.
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  return true;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string PercentEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The worst case is three characters for each byte.
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      // The high four bits come first: a blank, 0x20, gives digits 2 and 0, so "%20".
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0f]);
    }
  }
  return out;
}

#if defined(_WIN32)

std::wstring Utf8ToWide(std::string_view text) {
  if (text.empty()) return {};
  // The first call only measures. The size is passed explicitly, so the length counts no
  // terminating zero.
  const int length =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring out(static_cast<size_t>(length), L'\0');
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(),
                          length) != length)
    return {};
  return out;
}

std::string WideToUtf8Text(std::wstring_view text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string out(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), out.data(), length,
                          nullptr, nullptr) != length)
    return {};
  return out;
}

bool OpenWithSystem(const std::string& target) {
  const std::wstring wide = Utf8ToWide(target);
  // Empty means either an empty target or one that is not valid UTF-8.
  if (wide.empty()) return false;
  const auto result =
      reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW reports success by a value above 32; lower values are error codes.
  return result > 32;
}

#else

bool OpenWithSystem(const std::string& target) {
  if (target.empty() || target.front() == '-') return false;  // never an option to xdg-open
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
  pid_t pid = 0;
  // Returns an error number rather than -1, and looks the program up in PATH.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
  // Reap the opener without making the caller wait for it.
  std::thread([pid] {
    // A child nobody waits for stays a zombie after it exits. The pid is captured by value because
    // the caller has usually returned by now.
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

#endif

}  // namespace qv_plugins
