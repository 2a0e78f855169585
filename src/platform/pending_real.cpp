// Placeholder until the real machine lands; that work deletes this file.
#include "platform/machine.h"

namespace stepstaff::platform {

std::unique_ptr<Machine> make_real_machine(std::string* error) {
  *error = "the real machine is not built yet";
  return nullptr;
}

}  // namespace stepstaff::platform
