// Choosing the MIDI shift key: the first key played becomes MCTRL and is
// written to MCONFIG.MS.
#include "editor/config.h"
#include "editor/main_loop.h"
#include "editor/startup.h"
#include "editor/text_box.h"
#include "midi/midi_driver.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "score/key_scan.h"

namespace stepstaff {

namespace con = platform::con;

namespace {

// The first MIDI event's low byte, or -1 when ESC is pressed first (without
// a MIDI interface no event ever comes).
int wait_for_midi_key() {
  clear_keybuffer();
  for (;;) {
    const uint64_t seen = platform::input_serial();
    uint16_t event = KEYBOAD();
    if ((event & 0xFF) != 0xFF) return event & 0xFF;
    if (midi_waiting()) continue;
    if (con::kbhit() && con::getch() == 0x1B) return -1;
    platform::machine().wait_idle(20, seen);
  }
}

}  // namespace

void set_config() {
  TextBox box(20, 5, 40, 2);
  con::cputs("press right key");
  int key = wait_for_midi_key();
  if (key < 0) return;
  MCTRL = static_cast<uint8_t>(key);
  if (!write_config(MCTRL)) {
    // The key stays in use until the program ends.
    con::gotoxy(2, 2);
    con::cputs("can't write MCONFIG.MS");
    platform::machine().delay_ms(1500);
  }
}

}  // namespace stepstaff
