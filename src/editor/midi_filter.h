// The MIDI keyboard as a second command keyboard: the pre-filter that takes
// live program changes during playback and the commands played while the
// shift key MCTRL is held.
#pragma once
#include <cstdint>

namespace stepstaff {

extern char Siftkey;  // 1 while MCTRL is held, -2 otherwise
extern uint8_t Sfc;   // channel chosen for live program changes, 0xFF none

// Codes for the keys 1-20 semitones below MCTRL.
extern const uint8_t Midi_command[21];

// The code to handle for a MIDI key event, or 0xFF when it was consumed.
uint8_t key_opelation(uint8_t mkey, uint8_t level);
void reset_midi_filter();

}  // namespace stepstaff
