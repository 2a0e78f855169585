// The tempo dialog: beats per minute, then a step; the tempo record goes in
// at the cursor itself.
#include "score/control_dialogs.h"
#include "score/control_records.h"
#include "score/key_scan.h"
#include "score/value_prompt.h"
#include "screen/color.h"

namespace stepstaff {

void tempo_write() {
  int16_t bpm = 0;
  uint32_t step = 0;
  int digits;
  {
    ValuePrompt prompt(TWINDOW(21, 6, 32, 3), C_empty, 3, "Tempo", 0);
    entry_colour();
    clear_keybuffer();
    digits = prompt.ask_int(2, 2, "value=", &bpm);
    // The step is asked for whatever the value was.
    if (!prompt.ask_step(20, &step)) return;
  }
  if (digits <= 0) return;
  RecordBytes rec = tempo_record(bpm, step);
  if (!rec.empty()) insert_at_cursor(rec);
}

}  // namespace stepstaff
