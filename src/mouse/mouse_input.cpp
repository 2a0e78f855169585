// One pass of mouse handling: the queued events become a hover over the
// score, a click on one of its areas, or nothing, and one key code for the
// main loop.
#include "score/navigation.h"
#include "score/step_entry.h"
#include "mouse/drum_window.h"
#include "screen/mouse_driver.h"
#include "mouse/mouse_edit.h"
#include "mouse/mouse_entry.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "score/staff.h"
#include "score/status_line.h"
#include "score/view.h"
#include "screen/window.h"
#include "song/note_value.h"
#include "song/record.h"
#include "song/track.h"

namespace stepstaff {

namespace {

namespace sc = platform::scan;
namespace sb = platform::shift_bits;

constexpr uint16_t shifted(uint8_t scan) { return static_cast<uint16_t>(sb::kShift << 8 | scan); }

void snap_row(int& y) {
  if (y - py > 0 && y - py < 15)
    y = py + 3;
  else if (py - y > 0 && py - y < 15)
    y = py - 3;
  else
    y = y / 3 * 3 + 1;
}

void cursor_to_hover() {
  set_channel(Ch);
  if (Tonty >= Top && Tonty - Top < static_cast<uint32_t>(Width)) cursol(static_cast<int>(Tonty - Top), 0);
  Ch = pos.ch;
  set_channel(Ch);
  Tonty = pos.tonty;
  Curd = pos.curd;
  if (Tonty >= Top && Tonty - Top < static_cast<uint32_t>(Width)) cursol(static_cast<int>(Tonty - Top), 1);
}

void guides_for(int y) {
  int t = (y - 37) % kSystemPitch;
  if (Ch != Pch) {
    delete_line();
    Pch = Ch;
    channel_report();
  }
  uline(Ch, t > 0 && t < 35 ? 1 : -2);
  dline(Ch, t > 96 ? 1 : -2);
  mline(Ch, t > 60 && t < 69 ? 1 : -2);
}

uint16_t hover_at(int x, int y, uint16_t key) {
  snap_row(y);
  py = y;
  MOUSE_XY(x, y);
  clear_mouse_buffer();
  status = mouse_position_check(x, y, &pos);
  if (status == hover::kOutside) return key;
  // An open chord owns the cursor until its last key is let go.
  if (chord_open()) return kMouseHandled;
  if (Drum_part == 1 && pos.note < 128 && pos.note != pnote) {
    pnote = pos.note;
    drum_select(pnote);
  }
  {
    CursorHidden hidden;
    cursor_to_hover();
    guides_for(y);
  }
  if (*pos.curd == 0x80) return kMouseHandled;
  if (status != hover::kOnNote) {
    if (Mark.dnk != 0) note_marker_off();
    return kMouseHandled;
  }
  int step = drawn_step(*pos.scurd);
  if (Mark.dnk == 0 && step != 0) {
    CursorHidden hidden;
    note_marker_on(static_cast<uint8_t>(step), static_cast<int>(step_x(static_cast<long>(Tonty - Top))) + 6);
  }
  return kMouseHandled;
}

// A second press soon after the first sends the pointer to the palette's
// field of the note value now chosen; the next choice there sends it back.
uint16_t double_press(int x, int y, uint16_t key) {
  MOUSE_XY(210 + (9 - Cur.onp) * 20, 382);
  Rx = x;
  Ry = y;
  clear_mouse_buffer();
  return key;
}

bool second_press() {
  platform::machine().delay_ms(200);
  const MouseEvent* e = MOUSE_IN();
  return e->code == mouse_code::kLeftPressed || e->code == mouse_code::kRightPressed;
}

uint16_t status_band(int x, uint16_t key) {
  if (x < 20) return shifted(sc::kRollDown);
  if (x <= 31) return sc::kRollDown;
  if (x >= 608 && x <= 620) return sc::kRollUp;
  if (x > 620) return shifted(sc::kRollUp);
  return key;
}

uint16_t left_press(int x, int y, uint16_t key) {
  if (second_press()) return double_press(x, y, key);
  if (y <= 15) return static_cast<uint16_t>(0x62 + x / 64);
  if (y <= 32) return status_band(x, key);
  if (y >= 378) {
    if (x < 16) return shifted(sc::shifted_f(1));
    onp_selecter(x);
    return key;
  }
  if (x < 16 && y < 70) return shifted(sc::shifted_f(2));
  if (chord_open()) return kMouseHandled;
  {
    CursorHidden hidden;
    delete_line();
    switch (status) {
      case hover::kOnNote: click_delete(); break;
      case hover::kAtGroup:
      case hover::kFreePlace:
      case hover::kEndOfTrack: click_insert(y); break;
      default: break;
    }
  }
  return kMouseHandled;
}

uint16_t right_press(int x, int y, uint16_t key) {
  if (second_press()) return double_press(x, y, key);
  if (!chord_open() && mouse_position_check(x, y, &pos) == hover::kOnNote) {
    delete_line();
    tone_updown(&pos);
    MOUSE_XY(x, y);
    Mark.dnk = 0;
    return 0;
  }
  uint16_t code = Mouse_menus ? Mouse_menus() : 0;
  MOUSE_XY(x, y);
  return code;
}

}  // namespace

uint16_t mouse_input(uint16_t key) {
  if (Mousef != 1) return key;
  mouse_setup_if_key_changed();
  const MouseEvent* e = MOUSE_IN();
  if (e->code == mouse_code::kNone) return key;
  int x = e->x, y = e->y;
  while (e->code == mouse_code::kMoved) {
    x = e->x;
    y = e->y;
    e = MOUSE_IN();
    if (e->code != mouse_code::kMoved && e->code != mouse_code::kNone) {
      x = e->x;
      y = e->y;
    }
  }
  switch (e->code) {
    case mouse_code::kNone: return hover_at(x, y, key);
    case mouse_code::kLeftPressed: return left_press(x, y, key);
    case mouse_code::kRightPressed: return right_press(x, y, key);
    default: return key;
  }
}

}  // namespace stepstaff
