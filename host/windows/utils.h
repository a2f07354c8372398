#pragma once
// Start-up helpers of the Windows program: the console, the command line and text conversion.

#include <string>
#include <vector>

// Opens a console of the process's own and binds the standard streams to it.
void AttachDebugConsole();

// After attaching to the parent's console: binds standard output and error to that console when
// the program did not inherit them (a GUI program started from a console window without
// redirection); streams redirected to a file or a pipe stay as they are.
void BindUnboundStreamsToConsole();

// The program's arguments after its name, each in UTF-8.
std::vector<std::string> CollectCommandLineArguments();

// The same for a given command line (split by the Windows rules for quotes and backslashes).
std::vector<std::string> ArgumentsFromCommandLine(const wchar_t* commandLine);

// Strict UTF-16 to UTF-8 conversion; an empty text for null input or invalid UTF-16 (an unpaired
// surrogate is an error, never replaced).
std::string WideToUtf8(const wchar_t* text);
