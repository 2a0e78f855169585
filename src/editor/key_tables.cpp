#include "editor/key_tables.h"

#include <cstdio>

#include "editor/main_loop.h"
#include "editor/quit_paths.h"
#include "editor/startup.h"
#include "editor/edit_names.h"
#include "editor/undo_keys.h"
#include "files/qy10_dump.h"
#include "files/song_load.h"
#include "files/song_save.h"
#include "files/unsaved_prompt.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "midi/realtime_record.h"
#include "mouse/drum_window.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "score/accidentals.h"
#include "score/control_dialogs.h"
#include "score/marked_area.h"
#include "score/navigation.h"
#include "score/note_palette.h"
#include "score/staff.h"
#include "score/status_line.h"
#include "score/step_entry.h"
#include "tools/sub_command.h"
#include "score/track_dialogs.h"
#include "score/view.h"
#include "screen/text_rows.h"
#include "song/edit_history.h"
#include "song/track.h"
#include "tools/event_list.h"
#include "tools/marks.h"
#include "tools/settings.h"

namespace stepstaff {

namespace {

namespace sc = platform::scan;

template <void (*F)()>
void run(uint8_t) {
  F();
}

// Z to slash give the lengths from the shortest (9) to the whole note (0).
void length_key(uint8_t key) { choose_length(9 - (key - sc::kZ)); }
void gate_key(uint8_t key) { choose_gate(key - sc::kA + 1); }
void octave_down(uint8_t) { disp_octave(-1); }
void octave_up(uint8_t) { disp_octave(1); }
// Clears what commands printed over the score; the key labels, the status
// band's texts and the bottom read-outs stay.
void clear_text(uint8_t) { clear_text_rows(); }
void load_song(uint8_t) {
  if (!may_leave_song(SongLeaving::kLoad)) return;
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
void quit(uint8_t) { quit_command(); }
// A control dialog may have put a record in: the track is drawn again from
// the page's start.
void redraw_after_dialog() {
  redraw_track();
  cursol(static_cast<int>(Tonty - Top), 1);
}
void channel_dialog(uint8_t key) {
  ctrl_write(key);
  redraw_after_dialog();
}
template <void (*F)()>
void control_dialog(uint8_t) {
  F();
  redraw_after_dialog();
}
void repeat_end_key(uint8_t) {
  repeat_write(Curd);
  redraw_after_dialog();
}
void repeat_start_key(uint8_t) {
  repeat_start_write(Curd);
  redraw_after_dialog();
}
void jump_to_bar(uint8_t) { Loop.phrase_num = phrase_change(); }

const KeyCommand kPlainTable[] = {
    {sc::k1, list_digit}, {0x02, list_digit}, {0x03, list_digit}, {0x04, list_digit}, {0x05, list_digit},
    {0x06, list_digit}, {0x07, list_digit}, {0x08, list_digit}, {0x09, list_digit}, {sc::k0, list_digit},
    {sc::kBs, run<back_delete>},
    {sc::kAt, octave_down},
    {sc::kLBracket, octave_up},
    {sc::kA, gate_key, true}, {sc::kS, gate_key, true}, {sc::kD, gate_key, true},
    {sc::kK, clear_text, true},
    {sc::kZ, length_key, true}, {sc::kX, length_key, true}, {sc::kC, length_key, true}, {sc::kV, length_key, true},
    {sc::kB, length_key, true}, {sc::kN, length_key, true}, {sc::kM, length_key, true}, {sc::kComma, length_key, true},
    {sc::kPeriod, length_key, true}, {sc::kSlash, length_key, true},
    {sc::kSpace, run<relength>},
    {sc::kRollUp, run<page_up>},
    {sc::kRollDown, run<page_down>},
    {sc::kIns, run<list_insert>},
    {sc::kDel, run<list_delete>},
    {sc::kUp, run<list_up>},
    {sc::kLeft, run<list_left>},
    {sc::kRight, run<list_right>},
    {sc::kDown, run<list_down>},
    {sc::kHome, run<breakpoint_jump>},
    {sc::kHelp, run<help_key>},
    {sc::kKp7, list_digit}, {sc::kKp8, list_digit}, {sc::kKp9, list_digit}, {sc::kKp4, list_digit},
    {sc::kKp5, list_digit}, {sc::kKp6, list_digit}, {sc::kKp1, list_digit}, {sc::kKp2, list_digit},
    {sc::kKp3, list_digit}, {sc::kKp0, list_digit},
    {sc::kF1, load_song},
    {sc::kF2, run<stm2std>},
    {sc::kF3, run<name_change>},
    {sc::kF4, midi_input_switch, true},
    {sc::kF5, run<sub_command>},
    {sc::kF6, play_from_start},
    {sc::kF7, play_continue},
    {sc::kF8, play_track},
    {sc::kF9, run<midi_realtime>},
    {sc::kF10, run<setting>},
};

const KeyCommand kShiftTable[] = {
    {sc::kRollUp, run<goto_end>},
    {sc::kRollDown, run<goto_home>},
    {sc::kUp, run<list_step_up>},
    {sc::kDown, run<list_step_down>},
    {sc::shifted_f(1), run<next_track>},
    {sc::shifted_f(2), run<previous_track>},
    {sc::shifted_f(3), run<wider_view>},
    {sc::shifted_f(4), run<closer_view>},
    {sc::shifted_f(6), tempo_up, true},
    {sc::shifted_f(7), tempo_down, true},
    {sc::shifted_f(8), run<level_up>, true},
    {sc::shifted_f(9), run<level_down>, true},
};

const KeyCommand kCtrlTable[] = {
    {sc::kP, channel_dialog, false, "P:Program change"},
    {sc::kB, channel_dialog, false, "B:pitch Bender"},
    {sc::kL, channel_dialog, false, "L:channeL pressure"},
    {sc::kD, channel_dialog, false, "D:modulation Depth"},
    {sc::kH, channel_dialog, false, "H:breath control"},
    {sc::kF, channel_dialog, false, "F:Foot control"},
    {sc::kO, channel_dialog, false, "O:portamento time"},
    {sc::kV, channel_dialog, false, "V:main Volume"},
    {sc::kW, control_dialog<ctrl_sw_write>, false, "W:control sW"},
    {sc::kT, control_dialog<tempo_write>, false, "T:Tempo"},
    {sc::kE, control_dialog<exclusive_write>, false, "E:Exclusive"},
    {sc::kX, control_dialog<text_write>, false, "X:teXt"},
    {sc::kR, repeat_end_key, false, "R:Repeat"},
    {sc::kS, repeat_start_key, false, "S:repeat Start"},
    {sc::kZ, run<undo_key>, false, "Z:undo"},
    {sc::kY, run<redo_key>, false, "Y:redo"},
    {sc::kKp9, reset_board},
};

const KeyCommand kGrphTable[] = {
    {sc::kS, run<start_mark_key>, false, "S:set Start_marker"},
    {sc::kE, run<end_mark_key>, false, "E:set End_marker"},
    {sc::kC, run<copy_key>, false, "C:Copy marker_area"},
    {sc::kU, run<octave_up_key>, false, "U:octave_Up marker_area"},
    {sc::kD, run<octave_down_key>, false, "D:octave_Down marker_area"},
    {sc::kL, run<level_key>, false, "L:Level_change"},
    {sc::kDel, run<delete_area_key>, false, "DEL:delete maker_area"},
    {sc::kO, run<set_config>, false, "O:set shift_key"},
    {sc::kJ, jump_to_bar, false, "J:phrase Jump"},
    {sc::kW, run<make_qy10siquence_data>, false, "W:save QY10 sequence data"},
    {sc::kMinus, run<drum_menue>, false, " :Drum part menue"},
    {sc::kQ, quit, true, "Q:Quit"},
    {sc::kT, run<transf_channel>},
    {sc::kM, run<mark_key>},
    {sc::kLeft, run<previous_mark_key>},
    {sc::kRight, run<next_mark_key>},
};

}  // namespace

const KeyTable Plain_keys{kPlainTable, std::size(kPlainTable)};
const KeyTable Shift_keys{kShiftTable, std::size(kShiftTable)};
const KeyTable Ctrl_keys{kCtrlTable, std::size(kCtrlTable), "   Control code write"};
const KeyTable Grph_keys{kGrphTable, std::size(kGrphTable), "     Graph command"};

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
  history_mark(edit_name(table, key));
  c->run(key);
  return true;
}

std::array<menue, kMenuLines> menu_lines(const KeyTable& table) {
  std::array<menue, kMenuLines> lines{};
  auto put = [](menue& line, const char* text, int16_t key) {
    std::snprintf(line.name, sizeof line.name, "%s", text);
    line.key = key;
  };
  if (table.menu_title) put(lines[0], table.menu_title, 0);
  int n = 1;
  for (size_t i = 0; i < table.count && n < kMenuLines; ++i)
    if (const KeyCommand& c = table.commands[i]; c.label) put(lines[n++], c.label, c.key);
  return lines;
}

}  // namespace stepstaff
