#include "linux/run_host.h"
#include "plugin_registrant.h"

int main(int argc, char** argv) {
  // Everything after the program's name goes to the application as its entry-point arguments.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return host::RunHost(std::move(arguments), RegisterAllPlugins);
}
