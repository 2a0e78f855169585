// Picks the machine (the simulated one when STEPSTAFF_SCRIPT names a script)
// and runs the program on it.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/startup.h"
#include "platform/machine.h"

int main(int argc, char** argv) {
  using namespace stepstaff::platform;
  catch_quit_signals();
  std::string error;
  const char* script = std::getenv("STEPSTAFF_SCRIPT");
  std::unique_ptr<Machine> m =
      (script && *script) ? make_sim_machine(script, &error) : make_real_machine(&error);
  if (!m) {
    std::fprintf(stderr, "stepstaff: %s\n", error.c_str());
    return 2;
  }
  install_machine(std::move(m));
  return stepstaff::main(argc, argv);
}
