/*
 * Prints an account of an unhandled exception to standard error, then lets the system's own
 * handling go on. InstallCrashReport registers ReportCrash for the whole process. ReportCrash
 * writes the exception first and then, on x64 only, walks the stack frame by frame; both go
 * through PrintLocation to name an address.
 */
#include "crash_report.h"

#include <windows.h>

#include <cstdio>

namespace {

// Writes "module+0xoffset" for an address of a loaded module, or the bare address.
void PrintLocation(unsigned long long address) {
  HMODULE module = nullptr;
  wchar_t path[MAX_PATH] = L"";
  // The lookup leaves the module's reference count as it was, so there is nothing to release
  // afterwards.
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(address), &module) &&
      GetModuleFileNameW(module, path, MAX_PATH)) {
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p)
      if (*p == L'\\' || *p == L'/') name = p + 1;
    // A module handle is the address the module is loaded at: 0x180001234 in a module at
    // 0x180000000 gives +0x1234.
    std::fprintf(stderr, "%ls+0x%llx (image base 0x%llx)", name,
                 address - reinterpret_cast<unsigned long long>(module),
                 static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(module)));
  } else {
    std::fprintf(stderr, "0x%llx", address);
  }
}

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD* record = info->ExceptionRecord;
  std::fprintf(stderr, "Quorvanta crashed: exception 0x%08lx at ", record->ExceptionCode);
  PrintLocation(reinterpret_cast<unsigned long long>(record->ExceptionAddress));
  if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2)
    std::fprintf(stderr, ", %s of 0x%llx", record->ExceptionInformation[0] == 0 ? "read" : "write",
                 static_cast<unsigned long long>(record->ExceptionInformation[1]));
  std::fprintf(stderr, " (thread %lu)\n", GetCurrentThreadId());

#if defined(_M_X64) || defined(__x86_64__)
  // The stack, unwound from the faulting context with the modules' unwind tables.
  CONTEXT context = *info->ContextRecord;
  // Frame 0 is the faulting instruction itself. The walk ends at a zero instruction pointer, or
  // after 64 frames, which bounds the output of a runaway recursion.
  for (int frame = 0; frame < 64 && context.Rip; ++frame) {
    std::fprintf(stderr, "  #%d ", frame);
    PrintLocation(context.Rip);
    std::fprintf(stderr, "\n");
    DWORD64 base = 0;
    RUNTIME_FUNCTION* function = RtlLookupFunctionEntry(context.Rip, &base, nullptr);
    if (!function) {
      // A leaf function: the return address is on top of the stack.
      context.Rip = *reinterpret_cast<DWORD64*>(context.Rsp);
      context.Rsp += 8;
      continue;
    }
    void* handlerData = nullptr;
    DWORD64 establisher = 0;
    // Turns `context` into the caller's, which the next round prints; this is why the walk works
    // on a copy.
    RtlVirtualUnwind(UNW_FLAG_NHANDLER, base, context.Rip, function, &context, &handlerData, &establisher,
                     nullptr);
  }
#endif
  std::fflush(stderr);
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void InstallCrashReport() { SetUnhandledExceptionFilter(ReportCrash); }
