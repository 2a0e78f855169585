// Moving the edit cursor between tracks, pages and bars, and the view keys.
#include "score/navigation.h"

#include "midi/playback.h"
#include "midi/playback_state.h"
#include "score/accidentals.h"
#include "score/note_palette.h"
#include "score/staff.h"
#include "score/status_line.h"
#include "score/value_prompt.h"
#include "score/view.h"
#include "screen/color.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

namespace {

uint32_t page_of(uint32_t tick) { return tick / Width * Width; }

// The cursor to the first time position of the current track at or after
// tick, or to its end when the track ends before it.
void cursor_to(uint32_t tick) {
  if (get_curd(tick, Ch) == 3) {
    Curd = end_of_track(Ch);
    Tonty = get_tonty(Curd);
  } else {
    Curd = Cp.curd;
    Tonty = Cp.tonty;
  }
}

void draw_page_and_mark() {
  page_list(Top, Disp_ch);
  cursol(static_cast<int>(Tonty - Top), 1);
}

}  // namespace

long phrase_ticks() { return static_cast<long>(Division) * Beat / 6; }

int track(int ch) {
  int code = get_curd(Tonty, ch);
  set_channel(Ch);
  if (code == 3) {
    // The track ends before the cursor: its end, on the page that holds it.
    Ch = ch;
    Disp_ch = ch / 3 * 3;
    Curd = end_of_track(ch);
    Tonty = get_tonty(Curd);
    Top = page_of(Tonty);
    draw_page_and_mark();
    channel_report();
    return 0;
  }
  cursol(static_cast<int>(Tonty - Top), 0);
  Curd = Cp.curd;
  Tonty = Cp.tonty;
  bool redraw = false;
  if (Tonty < Top || Tonty - Top >= static_cast<uint32_t>(Width)) {
    Top = page_of(Tonty);
    redraw = true;
  }
  if (ch / 3 * 3 != Disp_ch) {
    Disp_ch = ch / 3 * 3;
    redraw = true;
  }
  Ch = ch;
  if (redraw) page_list(Top, Disp_ch);
  set_channel(ch);
  cursol(static_cast<int>(Tonty - Top), 1);
  channel_report();
  return 0;
}

void next_track() {
  if (Ch < 15) track(Ch + 1);
}

void previous_track() {
  if (Ch > 0) track(Ch - 1);
}

void page_up() {
  if (get_curd(Top + Width, Ch) == 3) return;
  CurdPos p = Cp;
  Top += Width;
  Curd = p.curd;
  Tonty = p.tonty;
  // A step longer than the page puts the cursor further on: its page is shown.
  if (Tonty - Top >= static_cast<uint32_t>(Width)) Top = Tonty / Width * Width;
  draw_page_and_mark();
}

void page_down() {
  if (Top < static_cast<uint32_t>(Width)) return;
  Top -= Width;
  cursor_to(Top);
  // A step longer than the page sounds over it: the cursor goes to the
  // position that holds it, and its page is shown.
  if (Tonty > Top && Tonty - Top >= static_cast<uint32_t>(Width)) {
    Curd = dec_step(Curd);
    Tonty = get_tonty(Curd);
  }
  if (Tonty < Top || Tonty - Top >= static_cast<uint32_t>(Width)) Top = page_of(Tonty);
  draw_page_and_mark();
}

void goto_home() {
  Top = 0;
  Curd = get_topcurd(Ch);
  Tonty = 0;
  draw_page_and_mark();
}

void goto_end() {
  uint8_t* end = end_of_track(Ch);
  if (Curd == end) return;
  Curd = end;
  Tonty = get_tonty(end);
  Top = page_of(Tonty);
  draw_page_and_mark();
}

void phrase_jump(int phrase_no) {
  // In 64 bits, so a large bar number cannot wrap round to a valid tick.
  long long t = static_cast<long long>(phrase_no - 1) * phrase_ticks();
  if (t < 0 || t > 0xFFFFFFFFLL) return;
  if (get_curd(static_cast<uint32_t>(t), Ch) == 3) return;
  Curd = Cp.curd;
  Tonty = Cp.tonty;
  Top = Tonty;
  draw_page_and_mark();
}

void breakpoint_jump() {
  uint8_t* p = play_position(Ch);
  if (!p || p <= get_topcurd(Ch) || p >= end_of_track(Ch)) return;
  long long bar = static_cast<long long>(get_tonty(p)) * 6 / (static_cast<long long>(Division) * Beat);
  phrase_jump(static_cast<int>(bar));
}

int phrase_change() {
  int16_t n = 0;
  {
    ValuePrompt prompt(TWINDOW(21, 6, 32, 3), C_window_back, 3, "phrase_jump :input phrase No", T_dialog);
    // A number too large for the field counts as no number.
    if (prompt.ask_int(2, 2, "", &n) < 0) n = 0;
  }
  phrase_jump(n);
  phrase_report(n);
  return n;
}

void disp_octave(int ud) {
  Oct += ud;
  draw_page_and_mark();
}

// The page width follows the scale exactly (3 halves to 1, not 1.5), so
// the page always spans the whole staff.
void wider_view() {
  if (Step_size == 1) return;
  int old = Step_size;
  Step_size /= 2;
  if (page_width() > kMaxWidth) {
    Step_size = old;
    return;
  }
  Width = page_width();
  draw_page_and_mark();
}

// A page keeps at least one tick: a coarse time base from a file would
// otherwise reach a width of 0 before the scale reaches 768.
void closer_view() {
  if (Step_size >= 768) return;
  int old = Step_size;
  Step_size = Step_size * 2 > 768 ? 768 : Step_size * 2;
  if (page_width() < 1) {
    Step_size = old;
    return;
  }
  if (Tonty >= Top + Width / 2) Top += Width / 2;
  Width = page_width();
  draw_page_and_mark();
}

}  // namespace stepstaff
