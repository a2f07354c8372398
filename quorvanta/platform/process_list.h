#pragma once
// The image names of the programs running on this computer, without Qt, so that the Windows build
// of the native side compiles and tests it on its own.
//
// Windows: the system's task list program, run by its absolute path in the system folder (never
// one found on the search path) with no console window. Linux: /proc.

#include <string>
#include <string_view>
#include <vector>

namespace processes {

// The image names of the task list's output in comma-separated values without a header line:
// for each line the text before the first `","`, or the whole line, without double quotes. The
// order is the list's; empty names and names ending in a carriage return are kept.
std::vector<std::string> imageNamesFromTaskList(std::string_view csv);

// The running programs' image names (UTF-8 on Linux, the console's code page on Windows); empty
// on any failure.
std::vector<std::string> listRunningProcesses();

}  // namespace processes
