// Any bytes as a sim machine script: every line is read or refused with its
// number, nothing crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sim_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stepstaff::platform::SimMachine m;
  std::string text(reinterpret_cast<const char*>(data), size), error;
  if (!m.load_script_text(text, "/nonexistent", &error) && error.rfind("script line ", 0) != 0)
    __builtin_trap();  // a refusal that does not name its line
  return 0;
}
