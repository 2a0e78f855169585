// The keyboard BIOS services the main loop uses.
#pragma once
#include <cstdint>

namespace stepstaff {

// The scan code of the waiting key without taking it, 0 for none. The same
// code as last pass empties the buffer and waits 80 ms: with the loop's pass
// count this gives one command per press, a pause, then a steady repeat.
// idle_wait false skips the pause of an idle pass (MIDI events are waiting);
// a non-null until_input lets that pause last until input comes after the
// input_serial() it points to (nothing else is due).
uint16_t KEY_SCAN(uint16_t key, bool idle_wait = true, const uint64_t* until_input = nullptr);
int shift_code();  // 01h SHIFT, 02h CAPS, 04h KANA, 08h GRPH, 10h CTRL
void clear_keybuffer();

}  // namespace stepstaff
