// The list of running programs: reading the task list's output, and the real list of this
// computer (under wine on the Windows build, through wine's own task list program).

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/process_list.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using Names = std::vector<std::string>;

std::string lowerFileName(const std::string& path) {
  std::string name = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return name;
}

// Wine's task list program is a stub up to wine 8: it runs and prints nothing.
bool taskListIsAStub() {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
  return false;
#endif
}

}  // namespace

TEST(ProcessList, ImageNamesAreTheFirstFieldOfEachLine) {
  struct Case {
    const char* output;
    Names names;
  };
  const Case cases[] = {
      {"\"Teams.exe\",\"4120\",\"Console\",\"1\",\"120,000 K\"\r\n\"Zoom.exe\",\"77\",\"Console\",\"1\",\"9 K\"\r\n",
       {"Teams.exe", "Zoom.exe", ""}},
      {"", {""}},
      // No `","` in the line: the whole line, without its quotes; the carriage return stays.
      {"\"System Idle Process\"\r", {"System Idle Process\r"}},
      // A name with a comma of its own is cut only at quote, comma, quote.
      {"\"a,b.exe\",\"1\"\nplain", {"a,b.exe", "plain"}},
  };
  for (const Case& c : cases) EXPECT_EQ(processes::imageNamesFromTaskList(c.output), c.names) << c.output;
}

TEST(ProcessList, TheRealListHoldsThisTestProgram) {
  const Names names = processes::listRunningProcesses();
  ASSERT_FALSE(names.empty()) << "the list could not be read";
  if (taskListIsAStub() && names == Names{""}) GTEST_SKIP() << "the task list ran and listed nothing";
  const bool found = std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return lowerFileName(name).rfind("process_list_test", 0) == 0;
  });
  EXPECT_TRUE(found) << names.size() << " names, first " << names.front();
}
