// The f10 settings menu: MIDI clock out, metronome, auto trace, MIDI thru,
// key signature, time signature and resolution, each stepped or toggled in
// place and in effect at once. Nothing of it is saved.
#pragma once
#include <cstdint>

namespace stepstaff {

// A time signature: its name and its bar length in sixths of a quarter.
struct RithmEntry {
  char name[5];
  int16_t beat;
};
// Entries 1-7 of Rith are 0-6; the rest are unused.
extern const RithmEntry Rithm[10];
constexpr int kRithKinds = 7;

// Runs the menu until Enter or ESC.
void setting();
// Line type's value (1-7) at its place in the open menu; others nothing.
void put_setting(int type);

// Division after the right and the left key: 24, 48, 96, 192, 384, 480 up
// and down; a value from a file off that series doubles up to 384 or more,
// or halves down to 24 or less.
int division_up(int division);
int division_down(int division);
// After Division changed: the entry template's step and gate for it, and the
// page width.
void division_changed();
// After Code changed: the accidental tables, the mouse's pitch table and
// the staff headers.
void key_signature_changed();

}  // namespace stepstaff
