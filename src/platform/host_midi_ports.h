// Which outside port the host MIDI ports connect to by themselves.
#pragma once
#include <string>
#include <vector>

namespace stepstaff::platform {

struct PortInfo {
  std::string name;
  bool hardware = false;  // a physical port (a keyboard, an interface)
  bool ours = false;      // one of this program's own ports, or a loopback
};

// With a setting: the first other port whose name holds it (any case).
// Without one (empty): the first hardware port, else the first other port.
// -1 when none fits.
int choose_port(const std::vector<PortInfo>& ports, const std::string& setting);

// The value of environment variable name, or "".
std::string env_setting(const char* name);

}  // namespace stepstaff::platform
