#include "score/status_line.h"

#include <cstring>
#include <string>

#include "midi/playback_state.h"
#include "platform/console.h"
#include "score/glyphs.h"
#include "score/shown_text.h"
#include "score/staff.h"
#include "screen/cell_text.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"
#include "song/note_value.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

namespace con = platform::con;

const char* const Special_key_labels[2][10] = {
    {" load   ", " save   ", " rename ", " midi in", " sub    ", " play   ", "continue",
     "cursol p", " record ", " setting"},
    {" track+ ", " track- ", " width+ ", " width- ", "        ", " tempo+ ", " tempo- ",
     " level+ ", " level- ", "        "},
};

namespace {

// Reports print at screen cells whatever text window a dialog has open;
// the dialog's window and cursor are put back afterwards.
class ScreenText {
 public:
  ScreenText() : saved_(con::info()) { con::window(1, 1, 80, 25); }
  ~ScreenText() {
    con::window(saved_.left, saved_.top, saved_.right, saved_.bottom);
    con::gotoxy(saved_.cur_x, saved_.cur_y);
  }
  ScreenText(const ScreenText&) = delete;
  ScreenText& operator=(const ScreenText&) = delete;

 private:
  con::TextInfo saved_;
};

constexpr int kNameColumn = 6;
constexpr int kNameWidth = 53;

void fill_box(int k, int color) {
  GFILLCOLOR(color);
  GBAR(64 * k, 0, 64 * k + 62, 15);
}

// The bar read-out's field: "Phs " and the widest bar number.
constexpr int kPhraseCells = 9;
// The tempo read-out's field: "   =" and the widest tempo.
constexpr int kTempoCells = 12;

}  // namespace

void set_specialkey(int mode) {
  nomal_view();
  for (int k = 0; k < 10; ++k) fill_box(k, C_menue_off);
  {
    ScreenText screen;
    con::textattr(T_menue);
    if (mode == 0 || mode == 1)
      for (int k = 0; k < 10; ++k) {
        con::gotoxy(8 * k + 1, 1);
        con::cputs(Special_key_labels[mode][k]);
      }
    con::textattr(0xE0);
  }
  viewport(0, Ch);
}

void special_key(int no, int status) {
  nomal_view();
  CursorHidden hidden;
  if (no >= 1 && no <= 10) fill_box(no - 1, status == 1 ? C_menue_on : C_menue_off);
  viewport(0, Ch);
}

void report_area() {
  nomal_view();
  GFILLCOLOR(C_empty);
  GBAR(2, 16, 637, 32);
  con::textattr(T_report);
  viewport(0, Ch);
}

void name_report() {
  ScreenText screen;
  con::textattr(T_report);
  con::gotoxy(kNameColumn, 2);
  con::cprintf("%*s", kNameWidth, "");
  con::gotoxy(kNameColumn, 2);
  // A long name runs over the track and bar read-outs up to the screen's
  // edge and no further.
  con::cputs(shown_text(Name, strnlen(Name, kNameSize), 80 - kNameColumn + 1).c_str());
}

namespace {

// Beside the song name while both fit, else in its place, until the name is
// next shown.
void beside_name(const std::string& said) {
  ScreenText screen;
  con::textattr(T_report);
  con::gotoxy(kNameColumn, 2);
  con::cprintf("%*s", kNameWidth, "");
  con::gotoxy(kNameColumn, 2);
  std::string name = shown_text(Name, strnlen(Name, kNameSize), kNameWidth);
  std::string text = name.empty() ? said : name + "  " + said;
  if (text_cells(text.c_str()) > kNameWidth) text = said;
  con::cputs(shown_text(text.c_str(), text.size(), kNameWidth).c_str());
}

}  // namespace

void saved_report(const char* file_name) {
  beside_name("saved " + shown_text(file_name, std::strlen(file_name), kNameWidth));
}

void edit_report(const char* what, const char* name) {
  beside_name(std::string(what) + ": " + name);
}

void channel_report() {
  ScreenText screen;
  con::textattr(T_report);
  con::gotoxy(60, 2);
  con::cprintf("Trk %2d", Ch + 1);
}

void phrase_report(int phrase_num) {
  ScreenText screen;
  con::textattr(T_report);
  con::gotoxy(68, 2);
  con::cprintf("%-*s", kPhraseCells, "");
  con::gotoxy(68, 2);
  con::cprintf("Phs %3d", phrase_num);
}

void level_report() {
  ScreenText screen;
  con::textattr(T_level);
  con::gotoxy(52, 25);
  con::cprintf("%3d", Cur.level);
}

void tempo_report(int onoff) {
  {
    ScreenText screen;
    con::textattr(T_name);
    con::gotoxy(64, 25);
    con::cprintf("%-*s", kTempoCells, "");
    con::gotoxy(64, 25);
    GVIEWPORT(510, 380, 529, 399);
    if (onoff == 1 && AUTOPLAYF.load() <= 3) {
      const uint8_t* e = Onpu[4];
      for (int i = 0; i < e[0]; ++i) GPSET(e[2 + 2 * i], e[3 + 2 * i], C_onp);
      uint32_t tempo = Tempo.load();
      // A tempo of 0 cannot come from the dialogs; show it as 0, not a fault.
      con::cprintf("   =%3u", tempo ? 60000000u / tempo : 0u);
    } else if (onoff == 1) {
      con::cputs("ex_sync");
    } else {
      GBACKCOLOR(C_back);
      GCLEAR();
    }
  }
  viewport(0, Ch);
}

}  // namespace stepstaff
