#pragma once
// The engine's services that only the Windows program uses. Handles are passed untyped so that
// this header needs no <windows.h>.

namespace engine {

// The effective DPI of a monitor (an HMONITOR); the system DPI when the monitor's own is not
// available, 96 when neither is.
unsigned GetDpiForMonitor(void* monitor);

// Re-binds the engine's own diagnostic output to the process's current standard streams, after
// the program opened or attached a console.
void RebindStandardStreams();

}  // namespace engine
