// Step-time entry: notes and chords from the MIDI keyboard, rests, the
// template's length, gate kind and level, and moving and deleting at the
// cursor by time positions.
#pragma once
#include <bitset>
#include <cstdint>

namespace stepstaff {

// The chord being entered: keys pressed and not yet released, and where its
// next note goes.
struct Chord {
  uint16_t mkn = 0;
  uint8_t* curd = nullptr;
  uint8_t level = 0;       // the first key's level, for the whole chord
  uint16_t gt = 0;         // the template's gate when the chord began
  std::bitset<128> held;   // the keys that belong to it
};
extern Chord Waon;
extern int Throu;  // 1: played keys are echoed to the MIDI output
void reset_step_entry();

// A chord is open from its first key press to the release of its last key;
// commands that move the cursor or change the template wait for it.
bool chord_open();

void choose_length(int n);
void choose_gate(int kont);
void note_press(uint8_t note, uint8_t level);
void note_release(uint8_t note);
void enter_rest();
void input_end();
void increment();
void decrement();
void delete_();
void back_delete();  // BS
void new_onp();
void relength();     // SPACE
void level_up();
void level_down();
// Forgets an open chord; its notes stay where they are.
void forget_chord();

}  // namespace stepstaff
