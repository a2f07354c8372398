/*
 * Lists the names of the running processes. On Windows it runs tasklist.exe, reads its CSV through
 * a pipe and keeps the first column; elsewhere it walks /proc and takes the best name each process
 * gives. When the tool cannot be started or /proc cannot be opened the list is empty, so an empty
 * result does not prove that nothing runs. Names outside Windows may be full paths.
 */
#include "platform/process_list.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <unistd.h>

#include <fstream>
#endif

namespace processes {

// A line starting "a.exe","12" is cut at the first quote-comma-quote, and dropping the remaining
// quote leaves a.exe. A line without that separator is kept whole, and text ending in a newline
// gives a last, empty name.
std::vector<std::string> imageNamesFromTaskList(std::string_view csv) {
  std::vector<std::string> names;
  size_t start = 0;
  while (true) {
    const size_t end = csv.find('\n', start);
    std::string_view line = csv.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const size_t cut = line.find("\",\"");
    if (cut != std::string_view::npos) line = line.substr(0, cut);
    std::string name;
    for (char c : line)
      if (c != '"') name += c;
    names.push_back(std::move(name));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return names;
}

#ifdef _WIN32

namespace {

// Closes its handle at the end of the scope. It must not be copied, as both copies would close the
// same handle; INVALID_HANDLE_VALUE counts as empty because CreateFileW returns it on failure.
struct Handle {
  HANDLE h = nullptr;
  ~Handle() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  void reset() {
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
  }
};

// The task list's standard output; false when it could not be started or read.
bool runTaskList(std::string& output) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  // A length of MAX_PATH or more means the folder did not fit and the buffer holds no usable path.
  if (length == 0 || length >= MAX_PATH) return false;
  const std::wstring program = std::wstring(folder, length) + L"\\tasklist.exe";
  std::wstring commandLine = L"\"" + program + L"\" /FO CSV /NH";

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Handle readEnd, writeEnd, nul;
  if (!CreatePipe(&readEnd.h, &writeEnd.h, &inherit, 0)) return false;
  // The child inherits handles, so the read end is excluded and stays with this process alone.
  if (!SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0)) return false;
  nul.h = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING,
                      0, nullptr);
  if (nul.h == INVALID_HANDLE_VALUE) return false;

  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul.h;
  startup.hStdOutput = writeEnd.h;
  startup.hStdError = nul.h;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, folder,
                      &startup, &process))
    return false;
  Handle processHandle{process.hProcess}, threadHandle{process.hThread};
  // While this process still held a write end, ReadFile would never see the pipe end and would
  // wait for ever.
  writeEnd.reset();  // the pipe ends when the task list closes its end

  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(readEnd.h, buffer, sizeof(buffer), &read, nullptr) && read > 0) output.append(buffer, read);
  const DWORD error = GetLastError();
  // Waiting comes after the reading: a child blocked on a full pipe would never exit.
  WaitForSingleObject(processHandle.h, INFINITE);
  return read == 0 || error == ERROR_BROKEN_PIPE;
}

}  // namespace

std::vector<std::string> listRunningProcesses() {
  std::string output;
  if (!runTaskList(output)) return {};
  return imageNamesFromTaskList(output);
}

#else

namespace {

std::string firstArgument(const std::string& pid) {
  std::ifstream file("/proc/" + pid + "/cmdline", std::ios::binary);
  std::string argument;
  // Arguments are separated by zero bytes, so this stops after the first; an unreadable file
  // leaves it empty.
  std::getline(file, argument, '\0');
  return argument;
}

std::string commandName(const std::string& pid) {
  std::ifstream file("/proc/" + pid + "/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

}  // namespace

std::vector<std::string> listRunningProcesses() {
  std::vector<std::string> names;
  DIR* proc = opendir("/proc");
  if (!proc) return names;
  while (dirent* entry = readdir(proc)) {
    const std::string pid = entry->d_name;
    // Only entries made of digits alone are processes; others, such as "self", are skipped.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // The program's file when this user may read it, else its first argument, else its short
    // name (kernel threads have neither file nor arguments).
    char target[4096];
    // readlink() adds no terminator, so the string is built from the returned length.
    const ssize_t length = readlink(("/proc/" + pid + "/exe").c_str(), target, sizeof(target) - 1);
    std::string name = length > 0 ? std::string(target, size_t(length)) : firstArgument(pid);
    if (name.empty()) name = commandName(pid);
    // A process that ended during the walk may yield no name at all and is left out.
    if (!name.empty()) names.push_back(std::move(name));
  }
  closedir(proc);
  return names;
}

#endif

}  // namespace processes
