// The semitone window a right click on a note opens, answered by the
// mouse; ESC closes it with no choice.
#include "score/navigation.h"
#include "screen/mouse_driver.h"
#include "mouse/mouse_entry.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "score/view.h"
#include "screen/color.h"
#include "screen/window.h"
#include "song/edit_history.h"
#include "song/record.h"
#include "song/track.h"

namespace stepstaff {

namespace {

namespace con = platform::con;

constexpr int kPointerMargin = 17;
constexpr int kEsc = 0x1B;

}  // namespace

// The pointer kept over the window's rows from x1 to x2, starting at its
// top-left corner.
void confine_to(const WINDOW& rows, int x1, int x2, int x0, int y0) {
  MOUSE_AREA(x1, rows.y_base, x2, rows.y_base + rows.y_width - kPointerMargin);
  MOUSE_XY(x0, y0);
  MOUSE_CURSOL(1);
}

void lift_confinement() {
  MOUSE_AREA(0, 0, 639, 399);
  clear_mouse_buffer();
}

int next_move(int y_base) {
  if (con::kbhit() && con::getch() == kEsc) return -3;
  int m = mouse_select(y_base);
  if (m == -1 || m == -2) return -1;
  if (m > 0) return m - 1;
  platform::machine().wait_input(50);
  return -2;
}

namespace {

void redraw_track_of(int ch) {
  int was = Ch;
  Ch = ch;
  redraw_track();
  Ch = was;
  set_channel(Ch);
  if (Tonty >= Top && Tonty - Top < static_cast<uint32_t>(Width)) cursol(static_cast<int>(Tonty - Top), 1);
}

// A semitone up (d 1) or down (-1) for a note; rests and the ends of the
// MIDI range stay as they are.
void nudge(uint8_t* p, int d) {
  if (!p || *p >= 0x80) return;
  int note = *p + d;
  if (note < 0 || note > 127) return;
  ONP r;
  read_curd(p, &r);
  r.note = static_cast<uint8_t>(note);
  uint8_t bytes[8];
  int n = encode_onp(r, bytes);
  rewrite_record(p, bytes, n);
}

}  // namespace

void tone_updown(position* p) {
  history_mark("pitch change");
  TWINDOW twd{40, Ch % 3 == 0 ? 15 : 5, 5, 4};
  twd.back_color = C_window_back;
  twd.select_color = C_window_on;
  const int attr = con::getattr();
  {
    CursorHidden hidden;
    tw_open(&twd, 3);
    con::textattr(T_dialog);
    con::gotoxy(3, 2);
    con::cputs("#");
    con::gotoxy(3, 3);
    con::cputs("b");
  }
  const WINDOW& w = twd.wd;
  confine_to(w, w.x_base, w.x_base + w.x_width, w.x_base, w.y_base);
  int choice = 0;
  for (;;) {
    int l = next_move(w.y_base);
    if (l == -3) {
      choice = 0;
      break;
    }
    if (l == -1) break;
    if (l < 0) continue;
    choice = l >= 1 && l <= 3 ? l : 0;
    tw_select(&twd, choice);
  }
  lift_confinement();
  CursorHidden hidden;
  tw_close(&twd);
  con::textattr(attr);
  set_channel(Ch);
  if (choice == 0) return;
  if (choice == 1) nudge(p->scurd, 1);
  if (choice == 2) nudge(p->scurd, -1);
  redraw_track_of(p->ch);
}

}  // namespace stepstaff
