// The editor's loop: each pass takes at most one MIDI event, one key and the
// mouse, runs the command they stand for, then follows playback and
// refreshes the bar number and the tempo.
#pragma once
#include <cstdint>

namespace stepstaff {

extern uint16_t KEY;  // key code handled in the previous pass
extern int Autoinc;   // 1: the cursor follows playback

struct LoopState {
  int num = 0;          // passes since the key code last changed
  int shift = 0, pshift = 0;
  uint8_t mkey = 0xFF, level = 0;
  int phrase_num = 1;   // bar number last shown
  uint64_t dispatches = 0;  // commands run from keys (tests count repeats)
  uint32_t midi_lost = 0;   // received bytes lost to a full ring, as last reported
};

// Shown at the loop's text position when received bytes were lost.
constexpr const char* kMidiOverflowMessage = "MIDI input overflow: notes lost";
extern LoopState Loop;

void reset_loop();
// True while the GRPH or CTRL menu is on screen.
bool menu_shown();
// Takes the GRPH and CTRL menus off the screen.
void close_menus();
// One pass of the loop.
void loop_pass();
[[noreturn]] void main_loop();

// True while a message KEYBOAD can read waits in the ring; a note byte whose
// velocity has not come yet does not keep the loop from waiting.
bool midi_waiting();
// The MIDI keyboard's part of a pass: one KEYBOAD result.
void midi_keyboard(uint16_t event);
// After a dialog: keys played while it was up are not entered (their
// releases and real-time messages still act).
void drop_midi_notes();

}  // namespace stepstaff
