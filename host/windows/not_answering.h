#pragma once
// A later start whose first copy did not take its arguments in time (running_copy::HandOver): the
// first copy is running but not answering. The later start keeps the arguments for it (the link the
// user opened is not lost), asks it to take them, and tells the user in a message box that Quorvanta
// is running but not answering (and that the link is kept). While the box shows, the later start
// keeps asking; once the first copy has answered (it took what was kept and came forward), the box
// goes by itself.

#include <windows.h>

#include <string>
#include <vector>

// Does all of the above; returns the program's exit code: 0 once the first copy answered, 1 when
// the user closed the box before it did (what was kept waits for the first copy). `keptFolder` is
// where the arguments are kept (running_copy::KeptFolder()); `askEveryMs` how long one request to
// the first copy may wait for its answer.
int TellNotAnswering(const std::vector<std::string>& arguments, const std::wstring& keptFolder,
                     DWORD askEveryMs = 1000);
