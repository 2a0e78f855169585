#include "mouse/drum_window.h"

#include "mouse/instrument_names.h"
#include "platform/console.h"
#include "score/navigation.h"
#include "score/note_palette.h"
#include "score/staff.h"
#include "score/status_line.h"
#include "score/view.h"
#include "screen/cell_text.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"
#include "song/note_value.h"
#include "song/track.h"

namespace stepstaff {

namespace con = platform::con;

int Drum_part = -2;
TWINDOW Dwd(45, 17, 17, 8);
int top = 5;

namespace {

constexpr int kLowRow = 17, kHighRow = 2;
constexpr int kLines = 6;
constexpr int kNameCells = 16;

void full_screen_text() { con::window(1, 1, 80, 25); }

// The window's text is in colour 0; the caller's colour comes back after.
class KeepAttr {
 public:
  KeepAttr() : attr_(con::getattr()) {}
  ~KeepAttr() { con::textattr(attr_); }
  KeepAttr(const KeepAttr&) = delete;
  KeepAttr& operator=(const KeepAttr&) = delete;

 private:
  int attr_;
};

void window_text() { con::window(Dwd.x_base, Dwd.y_base, Dwd.x_base + Dwd.x_width, Dwd.y_base + Dwd.y_width); }

// Line k (1-6) shows drum name top - k + 1.
void write_names() {
  con::textattr(0);
  for (int k = 1; k <= kLines; ++k) {
    int n = top - k + 1;
    con::gotoxy(2, k + 1);
    con::cprintf("%*s", kNameCells, "");
    con::gotoxy(2, k + 1);
    if (n >= 0 && n < kDrumNames) con::cputs(fit_cells(Drum_name[n], kNameCells, 0).c_str());
  }
}

// What the window covered and its saved image cannot give back: the text
// read-outs beneath it, and the part of the note palette that may have
// changed while it was open.
void show_what_was_covered(bool low) {
  if (!low) {
    name_report();
    channel_report();
    return;
  }
  level_report();
  CursorHidden hidden;
  nomal_view();
  GFILLCOLOR(C_back);
  GBAR(100, 379, 440, 399);
  selectarea();
  reset_palette();
  onp_select(&Cur);
}

void open_window() {
  Dwd = TWINDOW(45, Ch % 3 == 0 ? kLowRow : kHighRow, 17, 8);
  Dwd.back_color = C_window_back;
  Dwd.select_color = C_window_on;
  con::textattr(0);
  tw_open(&Dwd, 1);
  write_names();
}

void close_window() {
  bool low = Dwd.y_base == kLowRow;
  tw_close(&Dwd);
  page_list(Top, Disp_ch);
  cursol(static_cast<int>(Tonty - Top), 1);
  show_what_was_covered(low);
}

}  // namespace

void drum_menue() {
  KeepAttr attr;
  Drum_part = ~Drum_part;
  if (Drum_part == 1) open_window();
  else close_window();
  full_screen_text();
}

void drum_select(int number) {
  if (Drum_part != 1 || Dwd.sw != 1) return;
  KeepAttr attr;
  if (number < 0) number = 0;
  if (number >= kDrumNames) number = kDrumNames - 1;
  window_text();
  int line;
  if (number > top) {
    top = number;
    write_names();
    line = 1;
  } else if (number < top - (kLines - 1)) {
    top = number + kLines - 1;
    write_names();
    line = kLines;
  } else {
    line = top - number + 1;
  }
  tw_select(&Dwd, line);
  set_channel(Ch);
  full_screen_text();
}

// Drawn without a save: the image saved when it opened stays for closing,
// which then draws the page afresh anyway.
void drum_redraw() {
  if (Drum_part != 1 || Dwd.sw != 1) return;
  KeepAttr attr;
  {
    CursorHidden hidden;
    WINDOW& wd = Dwd.wd;
    GVIEWPORT(wd.x_base, wd.y_base, wd.x_base + wd.x_width, wd.y_base + wd.y_width);
    GFILLCOLOR(wd.back_color);
    GBAR(0, 0, wd.x_width, wd.y_width);
    w_frame_write(&wd, 5, C_window);
    GFILLCOLOR(C_window);
    GBAR(0, 0, wd.x_width, 16);
  }
  window_text();
  write_names();
  int line = Dwd.select_number;
  Dwd.select_number = 0;
  if (line > 0) tw_select(&Dwd, line);
  set_channel(Ch);
  full_screen_text();
}

void reset_drum_window() {
  if (Dwd.sw == 1) tw_close(&Dwd);
  Dwd = TWINDOW(45, kLowRow, 17, 8);
  Drum_part = -2;
  top = 5;
}

}  // namespace stepstaff
