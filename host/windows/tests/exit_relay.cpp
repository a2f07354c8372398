// wine_exit_relay.exe CODE_FILE PROGRAM [ARGUMENTS...]
// Runs PROGRAM with the rest of this program's command line as it was given, with this program's
// standard handles, waits for it, writes its exit code (decimal) to CODE_FILE and ends with it.
//
// The Windows tests' runners start their programs through it (run_in_wine.sh, wine_test.py): under
// wine the exit status of a program's Unix process is not always the program's exit code. Once the
// last thread of a process has ended, wine's server gives its Unix process about a second to leave
// and then ends it with SIGKILL; on a loaded machine the Unix side of an exit (the libraries the
// program loaded, closed one by one) can take longer, and the run then reads 137 for a program that
// ended with 0. The code written here is the one the program ended with, whatever becomes of the
// processes' Unix sides afterwards.
#include <windows.h>

#include <cstdio>

namespace {

// The command line after its first `count` arguments, as Windows programs split a command line:
// spaces separate arguments outside double quotes, 2n backslashes before a quote stand for n and
// let the quote count, 2n+1 stand for n and a literal quote.
const wchar_t* afterArguments(const wchar_t* line, int count) {
  const wchar_t* p = line;
  for (int i = 0; i < count; ++i) {
    while (*p == L' ' || *p == L'\t') ++p;
    bool quoted = false;
    int backslashes = 0;
    for (; *p && (quoted || (*p != L' ' && *p != L'\t')); ++p) {
      if (*p == L'\\') {
        ++backslashes;
        continue;
      }
      if (*p == L'"' && backslashes % 2 == 0) quoted = !quoted;
      backslashes = 0;
    }
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputs("usage: wine_exit_relay.exe CODE_FILE PROGRAM [ARGUMENTS...]\n", stderr);
    return 2;
  }
  // CreateProcessW may write into the command line it is given.
  const wchar_t* rest = afterArguments(GetCommandLineW(), 2);
  const size_t length = wcslen(rest);
  auto* command = new wchar_t[length + 1];
  wcscpy(command, rest);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "wine_exit_relay: could not start %ls (error %lu)\n", argv[2], GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  if (FILE* file = _wfopen(argv[1], L"w")) {
    std::fprintf(file, "%lu\n", code);
    std::fclose(file);
  }
  return static_cast<int>(code);
}
