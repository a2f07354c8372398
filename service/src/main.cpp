// quorvanta-service: the local stand-in of the Quorvanta web service.
//   quorvanta-service --data DIR [--port N] [--processing-delay-ms N] [--code-requests N] [--admin] [--quiet]
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

#include "quorvanta_service/service.h"

namespace {
// The signal handler only stores into this flag, a type the language allows it to write, while
// main polls it and does the actual shutdown on its own thread.
volatile std::sig_atomic_t gStop = 0;
void onSignal(int) { gStop = 1; }

void usage(std::ostream& out) {
  out << "usage: quorvanta-service --data DIR [--port N] [--processing-delay-ms N] [--code-requests N] [--admin]\n"
         "                         [--quiet]\n"
         "  --data DIR               folder for the database and uploaded recordings (created when missing)\n"
         "  --port N                 port on 127.0.0.1 (default 8787; 0 picks a free port)\n"
         "  --processing-delay-ms N  time until an upload's minutes are ready (default 1500)\n"
         "  --code-requests N        e-mail codes one address may ask for within ten minutes (default 5)\n"
         "  --admin                  serve the scripting routes under /__admin/\n"
         "  --quiet                  no log lines on standard output\n";
}

// Accepts only a text that is wholly a number from 0 to 1000000000, so the cast to int cannot
// overflow. "80x" stops at used = 2, where text[2] is 'x', and is refused. stol throws when there
// are no digits or the number is too large, which also ends in false; `out` keeps its old value on
// each failure.
bool parseInt(const char* text, int& out) {
  try {
    std::size_t used = 0;
    long v = std::stol(text, &used);
    if (text[used] != '\0' || v < 0 || v > 1000000000) return false;
    out = static_cast<int>(v);
    return true;
  } catch (...) { return false; }
}
}  // namespace

int main(int argc, char** argv) {
  quorvanta::service::ServiceOptions opts;
  opts.logToStdout = true;
  int port = 8787;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the option's value and moves i onto it, so the loop's own ++i steps past it. Returns
    // null when the option is the last argument.
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--data") {
      const char* v = next();
      if (!v) {
        usage(std::cerr);
        return 2;
      }
      opts.dataDir = v;
    } else if (a == "--port") {
      const char* v = next();
      if (!v || !parseInt(v, port) || port > 65535) {
        usage(std::cerr);
        return 2;
      }
    } else if (a == "--processing-delay-ms") {
      const char* v = next();
      int ms = 0;
      if (!v || !parseInt(v, ms)) {
        usage(std::cerr);
        return 2;
      }
      opts.processingDelay = std::chrono::milliseconds(ms);
    } else if (a == "--code-requests") {
      const char* v = next();
      int count = 0;
      // Zero is refused here, while the processing delay accepts it.
      if (!v || !parseInt(v, count) || count < 1) {
        usage(std::cerr);
        return 2;
      }
      opts.codeRequestsPerTenMinutes = count;
    } else if (a == "--admin") {
      opts.adminRoutes = true;
    } else if (a == "--quiet") {
      opts.logToStdout = false;
    } else if (a == "--help" || a == "-h") {
      usage(std::cout);
      return 0;
    } else {
      std::cerr << "unknown argument: " << a << "\n";
      usage(std::cerr);
      return 2;
    }
  }
  // Checked after the loop so that options may come in any order; an empty --data value ends here
  // too.
  if (opts.dataDir.empty()) {
    usage(std::cerr);
    return 2;
  }
  // Installed before start(), so a signal that arrives while the service starts is kept in gStop
  // and ends the wait loop at once.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  quorvanta::service::Service service(opts);
  try {
    // With --port 0 only the returned number tells the real port. std::endl flushes it, so a
    // script reading through a pipe gets it without waiting for a full buffer.
    int bound = service.start(port);
    // The chosen port, on its own line, for scripts that start the service with --port 0.
    std::cout << "port " << bound << std::endl;
    // The secret that scripts send as "X-Admin-Secret" to reach the scripting routes.
    if (opts.adminRoutes) std::cout << "admin secret " << service.adminSecret() << std::endl;
  } catch (const std::exception& e) {
    // Exit code 1 means the start failed, 2 a wrong command line.
    std::cerr << "quorvanta-service: " << e.what() << std::endl;
    return 1;
  }
  while (!gStop) ::usleep(100 * 1000);
  service.stop();
  return 0;
}
