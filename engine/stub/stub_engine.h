#pragma once
// Controls of the stub engine that the Windows program's tests use. The stub implements the
// engine's public interface (ViewController, Engine, EngineView) without a toolkit: its view is a
// plain child window, its platform thread is the thread's Win32 message queue, and it reports its
// "first frame" a short while after a redraw was asked for.
//
// Whole-program runs configure it with environment variables, read when a view controller is
// created:
//   QV_STUB_ENGINE_FAIL=1              the view controller fails ("Failed to create view
//                                      controller." on standard error; null engine and view)
//   QV_STUB_ENGINE_LOG=<file>          events are appended to the file, one per line:
//                                      "argument <text>", "registrar <name>", "frame",
//                                      "reload-fonts", "hook <message>", "shutdown"
//   QV_STUB_ENGINE_FRAME_DELAY_MS=<n>  delay of a frame after a redraw request (default 100)
//   QV_STUB_ENGINE_NO_FRAME=1          never renders a frame
//   QV_STUB_ENGINE_HOOK=<m>[,<m>...]   the top-level window hook answers these messages with 0
//   QV_STUB_ENGINE_CLOSE_AFTER_FRAME=1 after the first frame, asks the top-level window to close

#include <cstdint>
#include <string>
#include <vector>

namespace engine::stub {

// Everything the stub engines of this process did, in order (the same lines as the log file).
std::vector<std::string> Events();
// The registrar names asked for, in order.
std::vector<std::string> RegistrarNames();
int FontReloadCount();
// The number of view controllers alive with an engine.
int LiveEngineCount();

// In-process settings; they override the environment until ResetForTesting.
void SetFailForTesting(bool fail);
void SetNoFrameForTesting(bool noFrame);
void SetHookAnswerForTesting(unsigned message, intptr_t result);
// Forgets the events and the settings above.
void ResetForTesting();

}  // namespace engine::stub
