// Any bytes as an instrument file: every entry of both lists stays a
// terminated name of at most 16 bytes, and bytes that are not text change
// nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "mouse/instrument_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace stepstaff;
  reset_instrument_names();
  char before[sizeof Sound_name + sizeof Drum_name];
  std::memcpy(before, Sound_name, sizeof Sound_name);
  std::memcpy(before + sizeof Sound_name, Drum_name, sizeof Drum_name);
  std::vector<char> text(data, data + size);
  if (!ins_from_text(text)) {
    if (std::memcmp(before, Sound_name, sizeof Sound_name) != 0 ||
        std::memcmp(before + sizeof Sound_name, Drum_name, sizeof Drum_name) != 0)
      __builtin_trap();
    return 0;
  }
  for (auto& n : Sound_name)
    if (std::memchr(n, 0, kNameBytes) == nullptr || std::strlen(n) > 16) __builtin_trap();
  for (auto& n : Drum_name)
    if (std::memchr(n, 0, kNameBytes) == nullptr || std::strlen(n) > 16) __builtin_trap();
  return 0;
}
