// The receive ring under any mix of bytes arriving and the main loop reading:
// an input byte FF followed by N means "the main loop reads N % 64 times",
// every other byte arrives from the line. The ring never reads or writes
// outside itself, and reading it empty always ends.
#include <cstddef>
#include <cstdint>

#include "midi/midi_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace stepstaff;
  MIDI_IF = 2;  // KEYBOAD reads only with an interface in use
  EDITF = 1;
  MIDI_RUNNING = 0x90;
  midi_buff_clear();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 1 < size) {
      for (int n = data[++i] % 64; n > 0; --n) KEYBOAD();
      continue;
    }
    MIDI_RX_INT(data[i]);
  }
  // Each read takes at least one byte or reports nothing, so this ends.
  for (long reads = 0; (KEYBOAD() & 0xFF) != 0xFF; ++reads)
    if (reads > 1L << 24) __builtin_trap();
  return 0;
}
