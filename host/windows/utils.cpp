/*
 * Points the C runtime's output streams at a console and turns the wide command line into UTF-8
 * strings. Both console functions reopen CONOUT$ first and resynchronise iostreams afterwards,
 * while argument collection passes each split piece through WideToUtf8.
 */
#include "utils.h"

#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>

#include "engine/win32.h"

void AttachDebugConsole() {
  if (!AllocConsole()) return;
  FILE* unused = nullptr;
  if (freopen_s(&unused, "CONOUT$", "w", stdout)) { _dup2(_fileno(stdout), 1); }
  if (freopen_s(&unused, "CONOUT$", "w", stderr)) { _dup2(_fileno(stdout), 2); }
  std::ios::sync_with_stdio();
  engine::RebindStandardStreams();
}

namespace {

bool IsBound(FILE* stream) {
  // A program without a console gets a negative descriptor here, or a descriptor whose OS handle
  // is -1 or -2.
  const int descriptor = _fileno(stream);
  return descriptor >= 0 && _get_osfhandle(descriptor) != -1 && _get_osfhandle(descriptor) != -2;
}

}  // namespace

void BindUnboundStreamsToConsole() {
  bool changed = false;
  FILE* unused = nullptr;
  // freopen_s returns 0 on success, so only a stream that was really reopened counts as a change.
  if (!IsBound(stdout)) changed |= freopen_s(&unused, "CONOUT$", "w", stdout) == 0;
  if (!IsBound(stderr)) changed |= freopen_s(&unused, "CONOUT$", "w", stderr) == 0;
  if (!changed) return;
  std::ios::sync_with_stdio();
  engine::RebindStandardStreams();
}

std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** split = CommandLineToArgvW(commandLine, &count);
  if (!split) return arguments;
  // An argument that cannot be converted stays in the list as an empty string, so later ones keep
  // their positions.
  for (int i = 1; i < count; ++i) arguments.push_back(WideToUtf8(split[i]));
  LocalFree(split);
  return arguments;
}

std::vector<std::string> CollectCommandLineArguments() { return ArgumentsFromCommandLine(GetCommandLineW()); }

std::string WideToUtf8(const wchar_t* text) {
  if (!text) return std::string();
  // Passing -1 counts the terminator too: "é" gives 3, and the string gets 2 bytes.
  const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return std::string();  // failure, or the terminator alone
  std::string out(static_cast<size_t>(length - 1), '\0');
  const int characters = static_cast<int>(wcslen(text));
  if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, characters, out.data(), length - 1, nullptr, nullptr) ==
      0)
    return std::string();
  return out;
}
