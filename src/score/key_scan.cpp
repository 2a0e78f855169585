#include "score/key_scan.h"

#include "platform/keyboard.h"
#include "platform/machine.h"

namespace stepstaff {

uint16_t KEY_SCAN(uint16_t key, bool idle_wait, const uint64_t* until_input) {
  auto& kb = platform::keyboard();
  uint16_t code = static_cast<uint16_t>(kb.peek_scan());
  if (code == key) {
    kb.reset();
    // Idle passes may end early when a key or MIDI byte arrives; a held key
    // keeps the full pause so the repeat rate stays one command per pass.
    if (code == 0) {
      if (idle_wait && until_input)
        platform::machine().wait_idle(80, *until_input);
      else if (idle_wait)
        platform::machine().wait_input(80);
    } else {
      platform::machine().delay_ms(80);
    }
  }
  return code;
}

int shift_code() { return platform::keyboard().shift_state(); }

void clear_keybuffer() { platform::keyboard().flush(); }

}  // namespace stepstaff
