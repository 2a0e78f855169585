// The mouse entry state, and setting the mouse up and shutting it down.
#include "screen/mouse_driver.h"
#include "mouse/mouse_entry.h"
#include "score/accidentals.h"
#include "score/staff.h"
#include "song/song_info.h"

namespace stepstaff {

int Okf = 0;
NoteMarker Mark;
position pos;
int status = hover::kOutside;
int py = 0;
int pnote = 0;
int Pch = 0;
int Psu = 0, Psd = 0, Psm = 0;
int Rx = 0, Ry = 0;
uint16_t (*Mouse_menus)() = nullptr;

// An arrow pointing up and left, its tip at (1, 1); no screen mask.
const uint16_t Mouse_cursol[32] = {
    0x0000, 0x0040, 0x0060, 0x0070, 0x0078, 0x007C, 0x007E, 0x007F,
    0x807F, 0xC067, 0xE043, 0xF001, 0xF800, 0x7000, 0x2000, 0x0000,
};

namespace {

int Onk_key = -1;  // the key signature Onk_code was built for

// A cleared page took the guides and the marker with it, and the arrows
// of the status band and the track buttons are drawn again.
void page_cleared() {
  Psu = Psd = Psm = 0;
  Mark.dnk = 0;
  mouse_arrow();
  mouse_arrow_y();
}

// The driver's pattern is a mask and an image, each row's bits leftmost
// first from the high bit; the arrow's rows are byte pairs in memory order.
void set_cursor_shape() {
  uint16_t pattern[32];
  for (int r = 0; r < 16; ++r) {
    uint16_t row = static_cast<uint16_t>((Mouse_cursol[r] & 0xFF) << 8 | Mouse_cursol[r] >> 8);
    pattern[r] = static_cast<uint16_t>(~row);
    pattern[16 + r] = row;
  }
  MOUSE_SYMBOL(pattern, 1, 1);
}

}  // namespace

void reset_mouse_entry() {
  Okf = 0;
  Mark = NoteMarker{};
  pos = position{};
  status = hover::kOutside;
  py = pnote = Pch = 0;
  Psu = Psd = Psm = 0;
  Rx = Ry = 0;
  Onk_key = -1;
}

void mouse_setup() {
  onk_table(Code);
  Onk_key = Code;
}

void mouse_setup_if_key_changed() {
  if (Onk_key != Code) mouse_setup();
}

int init_mouse() {
  reset_mouse_entry();
  if (INIT_MOUSE() == 0) return -1;
  set_cursor_shape();
  get_mouse_marker();
  MOUSE_PLANE(2);
  MOUSE_SENS(10, 10);
  MOUSE_CURSOL(0);
  MOUSE_MODE(0x0B);
  Mouse_guides_redraw = page_cleared;
  mouse_setup();
  return 0;
}

void end_mouse() {
  MOUSE_CURSOL(0);
  CLOSE_MOUSE();
  Mouse_guides_redraw = nullptr;
}

}  // namespace stepstaff
