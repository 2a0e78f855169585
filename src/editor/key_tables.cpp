#include "editor/key_tables.h"

#include "editor/main_loop.h"
#include "editor/navigation.h"
#include "editor/startup.h"
#include "editor/step_entry.h"
#include "editor/view.h"
#include "files/song_load.h"
#include "files/song_save.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "score/accidentals.h"
#include "score/note_palette.h"
#include "score/staff.h"
#include "score/status_line.h"

namespace stepstaff {

namespace {

namespace sc = platform::scan;

template <void (*F)()>
void run(uint8_t) {
  F();
}

void length_key(uint8_t key) { choose_length(9 - (key - 0x29)); }
void gate_key(uint8_t key) { choose_gate(key - 0x1D + 1); }
void octave_down(uint8_t) { disp_octave(-1); }
void octave_up(uint8_t) { disp_octave(1); }
// Clears what commands printed over the score; the key labels, the status
// band's texts and the bottom read-outs stay.
void clear_text(uint8_t) {
  namespace con = platform::con;
  con::TextInfo was = con::info();
  con::window(1, 3, 80, 24);
  con::clrscr();
  con::window(was.left, was.top, was.right, was.bottom);
  con::gotoxy(was.cur_x, was.cur_y);
}
void cursor_left(uint8_t) {
  if (S_window != 1) decrement();
}
void cursor_right(uint8_t) {
  if (S_window != 1) increment();
}
void delete_key(uint8_t) {
  if (S_window != 1) delete_();
}
void load_song(uint8_t) {
  load_std();
  Width = page_width();
}
void midi_input_switch(uint8_t) {
  EDITF = ~EDITF.load();
  special_key(4, EDITF);
}
// A board that was missing at start-up (a JACK server started after the
// program) is taken into use when it answers now, as start-up would have.
void reset_board(uint8_t) {
  if (set_midi_boad() != 0 || MIDI_IF != 0) return;
  set_port_table(2);
  SET_MIDI_INT();
  MIDI_IF = 2;
}
void play_from_start(uint8_t) { auto_play(1); }
void play_continue(uint8_t) { auto_play(3); }
void play_track(uint8_t) { auto_play(2); }
void tempo_up(uint8_t) { tempo(0); }
void tempo_down(uint8_t) { tempo(1); }
void quit(uint8_t) { endp(); }
void jump_to_bar(uint8_t) { Loop.phrase_num = phrase_change(); }

const KeyCommand kPlainTable[] = {
    {sc::kBs, run<back_delete>},
    {0x1A, octave_down},
    {0x1B, octave_up},
    {0x1D, gate_key, true}, {0x1E, gate_key, true}, {0x1F, gate_key, true},
    {0x24, clear_text, true},
    {0x29, length_key, true}, {0x2A, length_key, true}, {0x2B, length_key, true},
    {0x2C, length_key, true}, {0x2D, length_key, true}, {0x2E, length_key, true},
    {0x2F, length_key, true}, {0x30, length_key, true}, {0x31, length_key, true},
    {0x32, length_key, true},
    {sc::kSpace, run<relength>},
    {sc::kRollUp, run<page_up>},
    {sc::kRollDown, run<page_down>},
    {sc::kDel, delete_key},
    {sc::kLeft, cursor_left},
    {sc::kRight, cursor_right},
    {sc::kHome, run<breakpoint_jump>},
    {0x62, load_song},
    {0x63, run<stm2std>},
    {0x65, midi_input_switch, true},
    {0x67, play_from_start},
    {0x68, play_continue},
    {0x69, play_track},
};

const KeyCommand kShiftTable[] = {
    {sc::kRollUp, run<goto_end>},
    {sc::kRollDown, run<goto_home>},
    {0x82, run<next_track>},
    {0x83, run<previous_track>},
    {0x84, run<wider_view>},
    {0x85, run<closer_view>},
    {0x87, tempo_up, true},
    {0x88, tempo_down, true},
    {0x89, run<level_up>, true},
    {0x8A, run<level_down>, true},
};

const KeyCommand kCtrlTable[] = {
    {0x44, reset_board},
};

const KeyCommand kGrphTable[] = {
    {0x10, quit, true},
    {0x18, run<set_config>},
    {0x23, jump_to_bar},
};

}  // namespace

const KeyTable Plain_keys{kPlainTable, std::size(kPlainTable)};
const KeyTable Shift_keys{kShiftTable, std::size(kShiftTable)};
const KeyTable Ctrl_keys{kCtrlTable, std::size(kCtrlTable)};
const KeyTable Grph_keys{kGrphTable, std::size(kGrphTable)};

const KeyCommand* find_key(const KeyTable& table, uint8_t key) {
  for (size_t i = 0; i < table.count; ++i)
    if (table.commands[i].key == key) return &table.commands[i];
  return nullptr;
}

bool dispatch_key(const KeyTable& table, uint8_t key) {
  const KeyCommand* c = find_key(table, key);
  if (!c || !c->run) return false;
  if (chord_open() && !c->during_chord) {
    show_open_chord();
    return false;
  }
  c->run(key);
  return true;
}

}  // namespace stepstaff
