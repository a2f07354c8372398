#pragma once
// A crash of the program leaves its account on standard error: the exception, the faulting
// address and the call stack, each frame as module+offset, which the build's symbols turn into
// functions and lines (addr2line -e <module> with the offset added to the module's image base).

// Installs the report as the process's last-chance exception filter.
void InstallCrashReport();
