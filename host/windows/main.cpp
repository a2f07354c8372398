// The Windows program: prepares a console for diagnostic output when there is one, keeps one
// running copy per user (a later start hands its arguments to the first copy and ends before
// anything else starts; when the first copy does not answer, the user is told and the arguments are
// kept for it), initialises COM, describes the engine's project from the folder "data"
// beside the program, opens the main window and runs the message loop until it is closed, and
// ends once the window, the engine and its plugins are gone.

#include <windows.h>
#include <objbase.h>

#include <cstdio>

#include "crash_report.h"
#include "host_window.h"
#include "not_answering.h"
#include "running_copy.h"
#include "utils.h"

namespace {

// How long a later start waits for the first copy to take its arguments: a first copy that is
// itself still starting answers once its window runs its loop.
constexpr DWORD kHandOverLimitMs = 10000;

// The project in the folder "data" beside the program; the engine resolves the relative paths
// against the program's folder.
engine::EngineProject MakeProject(std::vector<std::string> arguments) {
  engine::EngineProject project;
  project.assetsPath = "data\\assets";
  project.icuDataPath = "data\\icudtl.dat";
  project.appLibraryPath = "data\\app.dll";
  project.entryPointName = "";
  project.entryPointArguments = std::move(arguments);
  return project;
}

// Opens the main window and runs the message loop until the window has closed or the application
// asked to quit. On return the window is gone, and with it the engine: the plugins have finished
// (a recording under way is written) and the application has written the files on their way.
int RunWindow(const std::vector<std::string>& arguments) {
  HostWindow window(MakeProject(arguments));
  if (!window.OpenWindow(running_copy::kWindowTitle, {10, 10}, {460, 900})) return 1;
  window.SetExitOnClose(true);

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

// Ends the program with `code` after its own shutdown, without the process exit's clean-up of the
// libraries. That clean-up first ends every other thread wherever it is, then runs the libraries'
// exit handlers; under wine, Qt's core library then waits in its handlers for a lock of the
// threads library inside it that an ended thread held, and the process stays, its window gone,
// with one thread left for ever. Nothing of that clean-up is the program's: what it keeps is
// written before (the application writes its files and preferences when its root goes).
[[noreturn]] void EndProgram(int code) {
  std::fflush(nullptr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
  // A program started from a console writes its diagnostics there; under a debugger without
  // one, a console of its own opens.
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    BindUnboundStreamsToConsole();
  } else if (IsDebuggerPresent()) {
    AttachDebugConsole();
  }

  InstallCrashReport();

  const std::vector<std::string> arguments = CollectCommandLineArguments();
  if (running_copy::Claim() == running_copy::Role::Later) {
    if (running_copy::HandOver(arguments, kHandOverLimitMs)) return 0;
    return TellNotAnswering(arguments, running_copy::KeptFolder());
  }

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int code = RunWindow(arguments);
  CoUninitialize();
  EndProgram(code);
}
