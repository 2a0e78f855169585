// Any byte stream through the framer: every message it hands out is a whole
// one (a status byte first, the data bytes its status asks for).
#include <cstddef>
#include <cstdint>

#include "platform/midi_framer.h"

namespace {
// Length of a complete message with this status, 0 = any (exclusive).
size_t length_of(uint8_t status) {
  if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 2 : 3;
  switch (status) {
    case 0xF0: return 0;
    case 0xF1: case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stepstaff::platform::MidiFramer framer;
  for (size_t i = 0; i < size; ++i) {
    if (i > 0 && data[i - 1] == 0xFF && data[i] == 0x00) framer.reset();
    auto msg = framer.push(data[i]);
    if (msg.empty()) continue;
    if (msg[0] < 0x80) __builtin_trap();
    size_t want = length_of(msg[0]);
    if (want != 0 && msg.size() != want) __builtin_trap();
    if (want == 0 && (msg.back() != 0xF7 || msg.size() > framer.kMaxExclusive + 1)) __builtin_trap();
    for (size_t k = 1; k + (want == 0) < msg.size(); ++k)
      if (msg[k] >= 0x80) __builtin_trap();
  }
  return 0;
}
