#include "platform/host_midi_ports.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace stepstaff::platform {

namespace {
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
}  // namespace

int choose_port(const std::vector<PortInfo>& ports, const std::string& setting) {
  const int n = static_cast<int>(ports.size());
  if (!setting.empty()) {
    const std::string want = lower(setting);
    for (int i = 0; i < n; ++i)
      if (!ports[i].ours && lower(ports[i].name).find(want) != std::string::npos) return i;
    return -1;
  }
  for (int i = 0; i < n; ++i)
    if (!ports[i].ours && ports[i].hardware) return i;
  for (int i = 0; i < n; ++i)
    if (!ports[i].ours) return i;
  return -1;
}

std::string env_setting(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace stepstaff::platform
