// Note values and articulations: the entry template, the lengths of the ten
// note values, the gate of an articulation and the note value of a step.
#pragma once
#include <cstdint>

#include "song/record.h"

namespace stepstaff {

// Lengths of the note values whole .. thirty-second in 24ths of a quarter.
extern const int16_t Onty_code[10];
// The note-entry template: level 100, gate 8, step 12, eighth note.
extern ONP Cur;
void reset_template();

uint16_t get_gt(int kont, long st);     // gate of articulation kont for step st
// True once after get_gt kept a gate at kMaxGate (the gate it gave is shorter
// than the articulation asks).
bool gate_was_kept();
int get_kont(uint16_t gt, long st);     // articulation 1-3 of a gate and step
int onp_onty(int32_t onty);             // note value 0-9 for a step count
long onty_step(int onp);                // step of note value onp at Division

}  // namespace stepstaff
