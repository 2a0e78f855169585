// The note value palette at the bottom of the screen with its two cursors,
// the choice of a note value for the entry template, and giving the note or
// chord at the cursor the template's step and gate.
#pragma once
#include <cstdint>

#include "song/record.h"

namespace stepstaff {

// The highlight image (size word, then the image), made by make_onpcursol.
extern uint8_t* Onp_cursol;
// Staccato dot and tie arc: a count, then the pairs.
extern const int16_t Ont[2][21];
// The note value and articulation highlighted now; -1 before the first.
extern int8_t ponp;
extern int8_t pkont;

void make_onpcursol();
void selectarea();
void onp_select(const ONP* cur);
void edit_onty(int onp);
// False when a rewrite found no room in the song block; records already
// rewritten keep their new values and the rest stay as they were.
bool change_onp(uint8_t* curd, const ONP* cur);
// Forgets the cursors (tests).
void reset_palette();

}  // namespace stepstaff
