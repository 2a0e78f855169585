#include "editor/main_loop.h"

#include <cstdlib>

#include "editor/command_menus.h"
#include "editor/key_tables.h"
#include "editor/midi_filter.h"
#include "editor/midi_loss_report.h"
#include "editor/quit_paths.h"
#include "editor/sound_report.h"
#include "files/recovery_file.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "midi/realtime_bytes.h"
#include "midi/recording_state.h"
#include "mouse/mouse_entry.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "score/accidentals.h"
#include "score/key_scan.h"
#include "score/navigation.h"
#include "score/note_palette.h"
#include "score/staff.h"
#include "score/status_line.h"
#include "score/step_entry.h"
#include "score/view.h"
#include "screen/mouse_driver.h"
#include "screen/window.h"
#include "song/edit_history.h"
#include "song/song_info.h"
#include "song/track.h"
#include "tools/event_list.h"

namespace stepstaff {

namespace con = platform::con;
namespace sb = platform::shift_bits;

uint16_t KEY = 0;
LoopState Loop;

namespace {

TWINDOW Graph_wd = kMenuWindow, Ctrl_wd = kMenuWindow;
uint64_t Looked_serial = 0;  // input serial at the start of the pass last looked at
uint64_t Looked_dispatches = 0;

// A menu left open by an earlier run is let go without drawing.
void drop_menu(TWINDOW& twd) {
  if (twd.sw == 1) {
    std::free(twd.t_buffer);
    std::free(twd.wd.g_buffer);
  }
  twd = kMenuWindow;
}

}  // namespace

bool menu_shown() { return Graph_wd.sw == 1 || Ctrl_wd.sw == 1; }

void close_menus() {
  if (Graph_wd.sw == 1) clear_dialog(&Graph_wd);
  if (Ctrl_wd.sw == 1) clear_dialog(&Ctrl_wd);
}

void reset_loop() {
  drop_menu(Graph_wd);
  drop_menu(Ctrl_wd);
  KEY = 0;
  Autoinc = 1;
  Loop = LoopState{};
  reset_event_list();
  Loop.midi_lost = Midi_buff_lost.load();
  Looked_serial = Looked_dispatches = 0;
}

bool midi_waiting() { return midi_message_ready(); }

void midi_keyboard(uint16_t event) {
  Loop.mkey = event & 0xFF;
  Loop.level = event >> 8;
  uint8_t mkey = Loop.mkey;
  int mode = AUTOPLAYF.load();
  switch (mkey) {
    case 0xFF: return;
    case midi_byte::kStart:
      if (mode == 0 && SYNC == -2) auto_play(4);
      return;
    case midi_byte::kContinue:
      if (mode == 0 && SYNC == -2) auto_play(5);
      return;
    case midi_byte::kStop:
      if (mode == 4 || mode == 5) auto_play(0);
      return;
    default: break;
  }
  if (mkey >= 0x80) return;
  // A key may draw on the staff under a menu, whose saved image would then
  // put old staff back: the menu goes first (and comes back next pass while
  // its shift key is held).
  close_menus();
  uint8_t code = key_opelation(mkey, Loop.level);
  if (code == 0xFF) return;
  if (code >= 0xB0 && code <= 0xB9) {
    choose_length(code - 0xB0);
  } else if (code >= 0xA0 && code <= 0xAF) {
    choose_gate(code - 0xA0);
  } else if (Loop.level == 0) {
    if (code < 0x80) note_release(code);
    find_new = 1;
  } else if (AUTOPLAYF.load() != 0) {
    // While playing, keys give program changes and commands but enter nothing.
  } else if (code == 0x80) {
    history_mark("rest entry");
    enter_rest();
    find_new = 1;
  } else if (code < 0x80) {
    history_mark("note entry");
    note_press(code, Loop.level);
    find_new = 1;
  }
}

void drop_midi_notes() {
  for (int i = 0; i < kMidiBuffSize && midi_waiting(); ++i) {
    const uint16_t event = KEYBOAD();
    if ((event & 0xFF) < 0x80 && (event >> 8) != 0) continue;
    midi_keyboard(event);
  }
}

namespace {

bool repeat_too_soon() { return Loop.num >= 1 && Loop.num <= 8; }

// The mouse cursor is hidden while a command draws, except under GRPH.
void run_key(const KeyTable& table, uint8_t key, bool hide_mouse = true) {
  find_new = 1;
  CursorHidden hidden(hide_mouse);
  const uint64_t takes = platform::keyboard().console_takes();
  if (dispatch_key(table, key)) ++Loop.dispatches;
  if (platform::keyboard().console_takes() != takes) drop_midi_notes();
}

// Function-key boxes after SHIFT is let go: the plain labels, the running
// play mode and the MIDI input switch lit again.
void plain_labels() {
  set_specialkey(0);
  switch (AUTOPLAYF.load()) {
    case 1: case 4: special_key(6, 1); break;
    case 3: case 5: special_key(7, 1); break;
    case 2: special_key(8, 1); break;
    default: break;
  }
  if (EDITF == 1) special_key(4, 1);
}

// CTRL and GRPH: the menu opens while the shift key is held; a command
// runs once per press, with its menu closed first, and the shift state is
// taken as released, so the next pass opens the menu again while the shift
// key is still held.
void menu_key(uint16_t key, const KeyTable& table, TWINDOW& twd, void (*open)(TWINDOW*),
              bool hide_mouse) {
  if (twd.sw != 1) open(&twd);
  if (key == 0 || key == KEY) return;
  clear_dialog(&twd);
  Loop.shift = 0;
  run_key(table, static_cast<uint8_t>(key), hide_mouse);
}

// Nothing but input can give a pass work: no playback or recording to
// follow, no key held, no chord open, no MIDI event waiting, and no change
// of the shift keys for the rest of this pass to show.
bool waits_only_for_input(bool midi_waits) {
  return !midi_waits && KEY == 0 && Loop.shift == Loop.pshift && AUTOPLAYF.load() == 0 && REALTIMEF != 1 &&
         !chord_open();
}

// Input or a command since the last look may have changed the song: the
// recovery file follows it. Its write runs only in a pass that has nothing
// else to do.
void keep_recovery(bool midi_waits, uint64_t input_before) {
  if (platform::input_serial() != Looked_serial || Loop.dispatches != Looked_dispatches) {
    Looked_serial = input_before;
    Looked_dispatches = Loop.dispatches;
    recovery_look();
  }
  if (waits_only_for_input(midi_waits) && platform::input_serial() == input_before) recovery_write_if_due();
}

// The recovery write's time ends the loop's own idle waits, and only those:
// a dialog's wait must not spin on a time that only the loop acts on.
struct RecoveryDeadline {
  RecoveryDeadline() { platform::set_idle_deadline_us(recovery_due_us()); }
  ~RecoveryDeadline() { platform::set_idle_deadline_us(UINT64_MAX); }
  RecoveryDeadline(const RecoveryDeadline&) = delete;
  RecoveryDeadline& operator=(const RecoveryDeadline&) = delete;
};

// The key of a CTRL or GRPH command still seen as CTRL or GRPH is let go
// is not the plain command of the same key (a keypad digit, say).
bool left_from_menu_key(uint16_t key) {
  return key == KEY && (Loop.pshift == sb::kCtrl || Loop.pshift == sb::kGrph);
}

// A menu goes as soon as its own shift key alone is no longer held, also
// when another shift key joins it or takes over.
void close_stale_menus() {
  if (Loop.shift != sb::kGrph && Graph_wd.sw == 1) clear_dialog(&Graph_wd);
  if (Loop.shift != sb::kCtrl && Ctrl_wd.sw == 1) clear_dialog(&Ctrl_wd);
}

// A key code from the mouse runs like its key under its shift state; 255
// and 0 were handled where they came from.
void mouse_command(uint16_t code) {
  const uint8_t scan = code & 0xFF;
  if (code == 0 || scan == 0xFF) return;
  const KeyTable* table = nullptr;
  switch (code >> 8) {
    case 0: table = &Plain_keys; break;
    case sb::kShift: table = &Shift_keys; break;
    case sb::kGrph: table = &Grph_keys; break;
    case sb::kCtrl: table = &Ctrl_keys; break;
    default: return;
  }
  close_menus();
  run_key(*table, scan);
}

void keyboard_part(bool midi_waits, uint64_t input_before) {
  esc_abandons_chord();
  Loop.shift = shift_code() & 0xF9;
  uint16_t key;
  {
    RecoveryDeadline deadline;
    key = KEY_SCAN(KEY, !midi_waits, waits_only_for_input(midi_waits) ? &input_before : nullptr);
  }
  if (Mousef == 1) {
    const uint16_t code = mouse_input(key);
    if (code != key) {
      key = 0;
      mouse_command(code);
    }
  }
  if (key != KEY) Loop.num = 0;
  close_stale_menus();
  switch (Loop.shift) {
    case 0:
      if (Loop.pshift == sb::kShift) plain_labels();
      if (key != 0 && !repeat_too_soon() && !left_from_menu_key(key))
        run_key(Plain_keys, static_cast<uint8_t>(key));
      break;
    case sb::kCtrl: menu_key(key, Ctrl_keys, Ctrl_wd, open_ctrl_menue, true); break;
    case sb::kGrph: menu_key(key, Grph_keys, Graph_wd, open_graph_menue, false); break;
    case sb::kShift:
      if (Loop.pshift == 0) set_specialkey(1);
      if (key != 0 && !repeat_too_soon()) run_key(Shift_keys, static_cast<uint8_t>(key));
      break;
    default: break;
  }
  Loop.pshift = Loop.shift;
  KEY = key;
}

void follow_playback() {
  // While a menu is up the cursor waits (its moves would draw under the
  // menu) and catches up when the menu goes.
  if (AUTOPLAYF.load() == 0 || Autoinc != 1 || chord_open() || menu_shown()) return;
  uint8_t* p = play_position(Ch);
  if (!p) return;
  uint32_t t = get_tonty(p);
  find_new = 1;
  if (t < Top || t - Top > 2u * Width)
    breakpoint_jump();
  else if (t - Top > static_cast<uint32_t>(Width))
    page_up();
  else if (t > Tonty + get_step(Curd))
    increment();
  else
    find_new = -2;
}

// Said once per burst that overflowed; the text stays until the screen is
// cleared.
void report_midi_overflow() {
  const uint32_t lost = Midi_buff_lost.load();
  if (lost == Loop.midi_lost) return;
  Loop.midi_lost = lost;
  con::gotoxy(4, 3);
  con::cputs(kMidiOverflowMessage);
  con::gotoxy(4, 3);
}

void show_bar_and_tempo() {
  int n = static_cast<int>(static_cast<long long>(Tonty) * 6 / (static_cast<long long>(Division) * Beat)) + 1;
  if (n != Loop.phrase_num) {
    phrase_report(n);
    Loop.phrase_num = n;
  }
  if (AUTOPLAYF.load() != 0 && Tempo != Atempo) {
    tempo_report(1);
    Atempo = Tempo;
  }
}

}  // namespace

void loop_pass() {
  uint64_t input_before = platform::input_serial();
  close_if_asked();
  con::gotoxy(4, 3);
  // While recording, the record command's tick reads the MIDI keyboard.
  uint16_t event = REALTIMEF == 1 ? 0x00FF : KEYBOAD();
  midi_keyboard(event);
  report_midi_overflow();
  // While bytes wait in the ring, idle passes do not pause: a chord's
  // releases are taken one a pass and drawn without delay.
  bool midi_waits = midi_waiting();
  // A pass that took a MIDI event shows its read-outs before any wait for
  // input: the next pass, with nothing taken, is the one that waits.
  keyboard_part(midi_waits || event != 0x00FF, input_before);
  follow_playback();
  history_settle();
  list_refresh();
  show_bar_and_tempo();
  midi_loss_report();
  sound_report();
  keep_recovery(midi_waits, input_before);
  if (Loop.num >= 7) {
    // An idle pass that was woken by input goes straight on, so a short tap
    // is read while its shift keys are still down.
    if (KEY != 0) {
      platform::machine().delay_ms(50);
    } else if (waits_only_for_input(midi_waits) && platform::input_serial() == input_before) {
      RecoveryDeadline deadline;
      platform::machine().wait_idle(50, input_before);
    } else if (!midi_waits && platform::input_serial() == input_before) {
      platform::machine().wait_input(50);
    }
  }
  ++Loop.num;
}

void main_loop() {
  for (;;) loop_pass();
}

}  // namespace stepstaff
