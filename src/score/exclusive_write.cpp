// The system exclusive dialog: the message's bytes in hexadecimal (F0 and F7
// are added), then a step.
#include "score/control_dialogs.h"
#include "score/control_records.h"
#include "score/key_scan.h"
#include "score/number_entry.h"
#include "score/value_prompt.h"
#include "screen/color.h"

namespace stepstaff {

void exclusive_write() {
  uint8_t data[100];
  int n;
  uint32_t step = 0;
  {
    ValuePrompt prompt(TWINDOW(6, 6, 60, 3), C_empty, 3, "Exclusive  with HEX input ", 0);
    entry_colour();
    clear_keybuffer();
    n = prompt.ask_hex(2, 2, "", data);
    if (n <= 0) return;
    if (!prompt.ask_step(48, &step)) return;
  }
  insert_control(exclusive_record(data, n, step));
}

}  // namespace stepstaff
