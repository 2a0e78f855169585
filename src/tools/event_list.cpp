#include "tools/event_list.h"

#include "platform/console.h"
#include "score/navigation.h"
#include "score/step_entry.h"
#include "score/view.h"
#include "song/meta_records.h"
#include "song/note_value.h"
#include "song/record.h"
#include "song/track.h"
#include "tools/event_panel.h"
#include "tools/event_rows.h"
#include "tools/field_entry.h"
#include "tools/record_field.h"

namespace stepstaff {

ListCursor List;
int find_new = -2;
int curp_new = 1;

namespace {

namespace con = platform::con;

// While the list removes or rewrites a record, the score cursor keeps its
// record too; it is set to the start of its time position afterwards.
bool Keeping_score_cursor = false;

void follow_list(uint8_t* pos, long delta) {
  follow_move(List.curp, pos, delta);
  if (Keeping_score_cursor) follow_move(Curd, pos, delta);
}

void keep_on_records() { add_pointer_fixer(follow_list); }

bool on_current_track(const uint8_t* p) {
  if (!p || !CURD_TOP) return false;
  const uint8_t* q = get_topcurd(Ch);
  const uint8_t* end = end_of_track(Ch);
  if (p < q || p > end) return false;
  while (q < p) q += size_of(q);
  return q == p;
}

constexpr int kMessageX = 4, kMessageY = 3;
bool Refusal_shown = false;

void show_refusal(bool on) {
  if (on == Refusal_shown) return;
  con::TextInfo was = con::info();
  con::gotoxy(kMessageX, kMessageY);
  if (on)
    con::cputs(kValueRefused);
  else
    for (const char* s = kValueRefused; *s; ++s) con::putch(' ');
  con::gotoxy(was.cur_x, was.cur_y);
  Refusal_shown = on;
}

// The score cursor on the first record of the time position that holds it
// now, with its tick, on the page shown.
void settle_score_cursor() {
  uint8_t* q = get_topcurd(Ch);
  uint8_t* end = end_of_track(Ch);
  if (Curd < q || Curd > end) Curd = q;
  while (q != end) {
    uint8_t* next = inc_step(q);
    if (next > Curd) break;
    q = next;
  }
  Curd = q;
  Tonty = get_tonty(Curd);
}

// After a change of the track: the staff and the mark drawn again, the page
// turned when the cursor's tick left it.
void redraw_after_edit(uint32_t tonty_before) {
  cursol(static_cast<int>(tonty_before - Top), 0);
  settle_score_cursor();
  if (Tonty < Top || Tonty - Top >= static_cast<uint32_t>(Width)) {
    Top = Tonty / Width * Width;
    page_list(Top, Disp_ch);
  } else {
    redraw_track();
  }
  cursol(static_cast<int>(Tonty - Top), 1);
}

// A key of the list's own: the list cursor stays where the key put it at
// this pass's redraw.
bool list_key() {
  if (S_window != 1) return false;
  keep_on_records();
  curp_new = -2;
  List.curp = list_cursor();
  return true;
}

void change_field(long value) {
  uint32_t before = Tonty;
  Keeping_score_cursor = true;
  FieldChange done = set_field(List.curp, List.item, value);
  Keeping_score_cursor = false;
  show_refusal(done == FieldChange::kRefused);
  if (done == FieldChange::kDone) redraw_after_edit(before);
}

// SHIFT+up stops below the rest code in the note column.
long step_limit(const uint8_t* p, int item) { return item == kItemNote ? 127 : field_limit(p, item); }

}  // namespace

void reset_event_list() {
  List = ListCursor{};
  find_new = -2;
  curp_new = 1;
  Keeping_score_cursor = false;
  Refusal_shown = false;
  keep_on_records();
}

uint8_t* list_cursor() {
  if (!on_current_track(List.curp)) List.curp = Curd;
  return List.curp;
}

void list_refresh() {
  if (S_window != 1 || find_new != 1) return;
  keep_on_records();
  if (curp_new == 1) List.curp = Curd;
  find_data(list_cursor(), List.item);
  curp_new = 1;
  find_new = -2;
}

void help_key() {
  keep_on_records();
  if (S_window == 1)
    hide_list();
  else
    show_list(list_cursor(), List.item);
}

void list_up() {
  if (!list_key()) return;
  uint8_t* prev = dec_curd(List.curp);
  if (prev == List.curp) return;
  List.curp = prev;
  if (st_of(prev) > 0) decrement();
}

void list_down() {
  if (!list_key()) return;
  uint8_t* p = List.curp;
  if (*p != kEndOfTrack && st_of(p) > 0) {
    increment();
    List.curp = Curd;
  } else {
    List.curp = inc_curd(p);
  }
}

void list_left() {
  if (list_key()) {
    if (List.item > 0) --List.item;
    return;
  }
  decrement();
  List.curp = Curd;
  List.item = 0;
}

void list_right() {
  if (list_key()) {
    if (List.item < kItemSt) ++List.item;
    return;
  }
  increment();
  List.curp = Curd;
  List.item = 0;
}

void list_digit(uint8_t key) {
  if (!list_key() || !field_editable(List.curp, List.item)) return;
  long v = data_change(key, List.item);
  // The entry may have waited on the keys while the song stayed as it was.
  List.curp = list_cursor();
  if (v >= 0) change_field(v);
}

void list_step_up() {
  if (!list_key() || !field_editable(List.curp, List.item)) return;
  long v = field_value(List.curp, List.item);
  if (v < step_limit(List.curp, List.item)) change_field(v + 1);
}

void list_step_down() {
  if (!list_key() || !field_editable(List.curp, List.item)) return;
  long v = field_value(List.curp, List.item);
  if (v > 0) change_field(v - 1);
}

// A record inserted where the list cursor stands comes under it, ready for
// its note number to be typed.
void list_insert() {
  if (!list_key()) return;
  ONP r;
  r.note = 0;
  r.level = Cur.level;
  r.gt = Cur.gt;
  r.st = Cur.st;
  uint8_t* at = entry_point(Curd, Tonty);
  bool under_cursor = List.curp == at;
  if (!write_curd(at, r)) return;
  if (under_cursor) List.curp = at;
  redraw_after_edit(Tonty);
}

void list_delete() {
  if (!list_key()) {
    delete_();
    return;
  }
  if (*List.curp == kEndOfTrack) return;
  uint32_t before = Tonty;
  Keeping_score_cursor = true;
  del_curd(List.curp);
  Keeping_score_cursor = false;
  redraw_after_edit(before);
}

}  // namespace stepstaff
