#include "editor/midi_filter.h"

#include "editor/config.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "score/step_entry.h"
#include "song/edit_history.h"

namespace stepstaff {

char Siftkey = -2;
uint8_t Sfc = 0xFF;

const uint8_t Midi_command[21] = {
    0x00,                                // MCTRL itself (handled before the table)
    0x80, 0xA3, 0xB0, 0xA2, 0xB1, 0xA1,  // 1-6 below: rest, gate kinds, lengths
    0xB2, 0xB3, 0x22, 0xB4, 0x21, 0xB5,  // 7-12
    0xB6, 0x20, 0xB7, 0x1F, 0xB8, 0x1E,  // 13-18
    0xB9, 0x00,                          // 19-20
};

namespace {

// A command key that gives a note (30, or 0): the note and the level, entered
// when the key is let go, shift key held or not.
struct CommandNote {
  uint8_t note = 0xFF;
  uint8_t level = 0;
};
CommandNote Command_notes[128];

bool enter_command_note(uint8_t mkey) {
  CommandNote& c = Command_notes[mkey & 0x7F];
  if (c.note == 0xFF) return false;
  uint8_t note = c.note;
  c.note = 0xFF;
  history_mark("note entry");
  note_press(note, c.level);
  note_release(note);
  return true;
}

}  // namespace

void reset_midi_filter() {
  Siftkey = -2;
  Sfc = 0xFF;
  for (CommandNote& c : Command_notes) c = CommandNote{};
}

namespace {

// Live program changes while playing: keys 36-38 pick channel 0-2, a key
// above 38 sends program note - 39 on it.
bool live_program_change(uint8_t note, uint8_t level) {
  if (AUTOPLAYF.load() == 0) return false;
  if (note <= 38) {
    if (level == 0)
      Sfc = 0xFF;
    else if (note >= 36)
      Sfc = note - 36;
    return true;
  }
  if (Sfc != 0xFF && level != 0) {
    midi_out(0xC0 + Sfc);
    midi_out(note - 39);
    return true;
  }
  return false;
}

}  // namespace

uint8_t key_opelation(uint8_t mkey, uint8_t level) {
  if (level == 0 && enter_command_note(mkey)) return 0xFF;
  if (live_program_change(mkey, level)) return 0xFF;
  if (mkey == MCTRL) {
    Siftkey = level != 0 ? 1 : -2;
    return 0xFF;
  }
  if (Siftkey != 1) return mkey;
  if (level == 0 || mkey > MCTRL || MCTRL - mkey > 20) return 0xFF;
  uint8_t code = Midi_command[MCTRL - mkey];
  switch (code) {
    case 0x22: increment(); return 0xFF;
    case 0x21: decrement(); return 0xFF;
    case 0x20:
      history_mark("delete");
      back_delete();
      return 0xFF;
    case 0x1F:
      history_mark("delete");
      delete_();
      return 0xFF;
    case 0x1E: case 0x00:
      Command_notes[mkey & 0x7F] = CommandNote{code, level};
      return 0xFF;
    default: return code;
  }
}

}  // namespace stepstaff
