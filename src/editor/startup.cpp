// The program's start-up, in the order the parts depend on each other.
#include "editor/startup.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/config.h"
#include "editor/main_loop.h"
#include "editor/options.h"
#include "editor/quit_paths.h"
#include "editor/record_view.h"
#include "editor/song_view.h"
#include "editor/text_box.h"
#include "files/recovery_file.h"
#include "files/song_file.h"
#include "files/song_load.h"
#include "files/song_save.h"
#include "files/unsaved_song.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "midi/realtime_record.h"
#include "mouse/instrument_names.h"
#include "editor/mouse_menus.h"
#include "mouse/mouse_entry.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "score/accidentals.h"
#include "score/marked_area.h"
#include "score/navigation.h"
#include "score/note_palette.h"
#include "score/staff.h"
#include "score/status_line.h"
#include "score/view.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"
#include "screen/text_rows.h"
#include "song/note_value.h"
#include "song/song_info.h"
#include "song/song_snapshot.h"
#include "song/track.h"
#include "tools/marks.h"

namespace stepstaff {

namespace con = platform::con;

namespace {

uint8_t* Work_area = nullptr;

void mark(const char* text) { con::cputs(text); }

// A message that ends the run is also written where the program was started
// from: the window closes with the process.
void parting_message(const char* text) {
  con::cputs(text);
  std::fprintf(stderr, "%s\n", text);
}

[[noreturn]] void out_of_memory() {
  parting_message("not enough memory");
  con::getch();
  endp();
}

bool try_malloc(long bytes) {
  void* p = std::malloc(static_cast<size_t>(bytes));
  std::free(p);
  return p != nullptr;
}

void allocate() {
  Work_area = static_cast<uint8_t*>(std::malloc(kWorkAreaSize));
  if (!Work_area) out_of_memory();
  mark("0 ");
  GINIT(work_area_start(Work_area));
  GMODE();
  mark("1 ");
  long size = song_block_size(try_malloc);
  if (size == 0 || !init_song_block(size)) out_of_memory();
  mark("2 ");
}

void start_mouse(const StartOptions& opts) {
  if (opts.m) {
    Mousef = -2;
  } else if (init_mouse() == 0) {
    Mousef = 1;
  } else {
    Mousef = -2;
    con::cputs("マウスドライバーが無いのでマウスは使用出来ません");
    platform::machine().delay_ms(1000);
  }
  mark("3 ");
}

void no_midi(const char* text) {
  con::cputs(text);
  platform::machine().delay_ms(1000);
  MIDI_IF = 0;
}

void start_serial_port() {
  // The serial port runs at MIDI rate by itself: the divisor of a 2 MHz
  // machine (BIOS byte bit 7 clear) is kept.
  SET_MIDI_CLOCK(5);
  mark("3.1A ");
  set_port_table(1);
  SET_MIDI_INT();
  mark("3.2A ");
  if (SET_RS232C() != 0) {
    RESET_MIDI_INT();
    no_midi(midi_message().c_str());
    return;
  }
  mark("3.3A ");
  MIDI_IF = 1;
  platform::machine().delay_ms(500);
}

void start_board() {
  if (set_midi_boad() != 0) {
    no_midi("ＭＩＤＩインターフェイスがありません");
    return;
  }
  set_port_table(2);
  mark("3.1B ");
  SET_MIDI_INT();
  mark("3.2B ");
  MIDI_IF = 2;
  con::cputs("MIDI I/F OK");
  platform::machine().delay_ms(500);
}

void start_midi(const StartOptions& opts) {
  if (opts.r)
    start_serial_port();
  else
    start_board();
}

void read_files() {
  mark("4 ");
  read_config();
  reset_recovery();
  remove_stale_save_files(".");
  mark("5 ");
  // A refused instrument file is said before the selector covers the screen.
  if (!load_first_ins()) platform::machine().delay_ms(1000);
  mark("6 ");
}

void empty_song() {
  SongSnapshot::blank().restore();
  name_report();
  goto_home();
  clear_text_rows();
  special_key(1, -2);
  mark_song_saved();
}

void first_page() {
  Width = page_width();
  reset_template();
  selectarea();
  Cur.note = 0xFF;
  onp_select(&Cur);
  Cur.note = 0;
  con::clrscr();
  // A refused file leaves nothing drawn: the page is that of an empty song.
  // A song read back from the recovery file may have no name either, but stays.
  if (load_std() == -1 || (File_name[0] == 0 && !song_changed())) empty_song();
  level_report();
  set_specialkey(0);
  report_area();
  hanon_table(Code);
  header(Code);
  con::gotoxy(1, 25);
  con::textattr(T_name);
}

}  // namespace

long song_block_size(bool (*try_alloc)(long bytes)) {
  for (long size : kSongBlockTries)
    if (try_alloc(size)) return size - kGivenBack;
  return 0;
}

uint8_t* work_area_start(uint8_t* allocation) {
  uintptr_t a = reinterpret_cast<uintptr_t>(allocation);
  return allocation + (((a >> 4) + 2) << 4) - a;
}

int main(int argc, char** argv) {
  platform::set_quit_handler(quit_on_signal);
  platform::set_close_handler(window_close);
  reset_unsaved_song();
  reset_quit_paths();
  platform::catch_quit_signals();
  No_room_report = no_room_message;
  Song_loaded = editor_on_new_song;
  Mouse_menus = c_menue;
  Play_key_shown = special_key;
  Tempo_shown = tempo_report;
  Recorded_note_shown = recorded_note_shown;
  Recording_end_shown = recording_end_shown;
  Recording_shift_shown = recording_shift_shown;
  Area_column_on = marker_on;
  Mark_on = mark_on_position;
  if (argc - 1 > kMaxArguments) {
    parting_message("too match argument");
    platform::machine().exit_program(0);
  }
  StartOptions opts = parse_options(argc - 1, argv + 1);
  allocate();
  con::cursor_visible(false);
  Color = color_scheme(opts);
  set_color(Color);
  make_onpcursol();
  if (opts.q) set_qy10_mode();
  start_mouse(opts);
  start_midi(opts);
  read_files();
  first_page();
  init_mark();
  if (Mousef == 1) {
    mouse_disp();
    mouse_arrow();
    mouse_arrow_y();
    MOUSE_XY(60, 70);
    MOUSE_CURSOL(1);
  }
  reset_loop();
  drop_midi_notes();  // played while the start-up selector was shown
  track(0);
  phrase_report(Loop.phrase_num);
  name_report();  // a long name covers the read-outs until they are next shown
  EDITF = 1;
  special_key(4, 1);
  main_loop();
}

[[noreturn]] void endp() {
  GPALETTE(0, 0, 0, 0);
  GVIEWPORT(0, 0, 639, 399);
  con::textattr(0xE0);
  GBACKCOLOR(0);
  GCLEAR();
  con::window(1, 1, 80, 25);
  con::clrscr();
  mark("1 ");
  if (Mousef == 1) end_mouse();
  mark("2 ");
  // Playback stops before its song goes: the tick reads the block.
  if (AUTOPLAYF.load() != 0) end_play();
  free_song_block();
  mark("3 ");
  std::free(Work_area);
  Work_area = nullptr;
  mark("4 ");
  mark("5 ");
  // A refused instrument file is said before the selector covers the screen.
  if (!load_first_ins()) platform::machine().delay_ms(1000);
  mark("6 ");
  if (MIDI_IF == 2) end_midi_boad();
  mark("7 ");
  mark("8 ");
  RESET_MIDI_INT();
  mark("9 ");
  con::cursor_visible(true);
  mark("10 ");
  platform::keyboard().flush();
  mark("11 ");
  platform::machine().exit_program(0);
  std::abort();  // exit_program never returns
}

}  // namespace stepstaff
