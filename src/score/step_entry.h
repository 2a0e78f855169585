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
  uint16_t notes = 0;      // records entered so far
  std::bitset<128> held;   // the keys that belong to it
  // Keys of a chord refused for room that are still down: their releases,
  // and keys pressed while they are down, belong to the refused chord.
  std::bitset<128> refused;
};
extern Chord Waon;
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
// Abandons an open chord (ESC): its notes are taken out again, so the song
// is as it was before its first key. Also lets go of a refused chord's keys.
void abandon_chord();
// ESC while a chord waits for its keys: ESC's scan code is 0, which the main
// loop's key scan cannot tell from no key, so the key data is looked at
// here. True when ESC was taken and the chord abandoned.
bool esc_abandons_chord();
// Shows which keys the open chord waits for ("waiting for key release: C4
// E4"), for a command that waits for the chord; cleared when it closes.
void show_open_chord();
// Shows the note's name, C4 for 60, into out (room for 5 bytes).
void note_name(uint8_t note, char* out);

}  // namespace stepstaff
