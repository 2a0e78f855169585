// The commands on the marked area: copy to the cursor, delete, set the
// level of its notes, move its notes an octave. Each is one change of the
// song through the song store, so play pointers, marks and the area's ends
// follow it.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/console.h"
#include "platform/irq.h"
#include "score/marked_area.h"
#include "score/navigation.h"
#include "score/view.h"
#include "song/note_value.h"
#include "song/record.h"
#include "song/track.h"

namespace stepstaff {

namespace {

namespace con = platform::con;

void redraw_with_cursor() {
  redraw_track();
  cursol(static_cast<int>(Tonty - Top), 1);
}

// Rewrites every note of the area through change(note record bytes);
// change returns false to leave a record as it is.
template <typename Change>
void each_note(Change change) {
  uint8_t bytes[8];
  for (uint8_t* p = S_marker; p < E_marker && *p != kEndOfTrack;) {
    int n = size_of(p);
    if (p[0] < 0x80 && n <= static_cast<int>(sizeof bytes)) {
      std::memcpy(bytes, p, n);
      if (change(bytes)) rewrite_record(p, bytes, n);
    }
    p += n;
  }
}

// A cursor that a deletion left inside a time position goes to its start.
void cursor_to_position_start() {
  if (*Curd == kEndOfTrack || Curd == get_topcurd(Ch)) return;
  if (st_of(dec_curd(Curd)) == 0) Curd = dec_step(Curd);
}

}  // namespace

void block_copy() {
  if (!S_marker || S_marker >= E_marker) return;
  // A gap opened inside the area would split the very records being copied.
  if (Curd > S_marker && Curd < E_marker) return;
  std::vector<uint8_t> copy(S_marker, E_marker);
  if (!insert_bytes(Curd, copy.data(), static_cast<long>(copy.size()))) return;
  // At a track's end behind records of step 0 the copy joins their time
  // position.
  cursor_to_position_start();
  redraw_with_cursor();
}

void delete_area() {
  if (!area_in_track(Ch)) return;
  uint8_t* start = S_marker;
  long size = E_marker - S_marker;
  bool cursor_after = Curd >= start;
  if (cursor_after) cursol(static_cast<int>(Tonty - Top), 0);
  {
    platform::IrqGuard lock;
    if (!data_move(start, static_cast<int>(-size))) return;
    Data_width[Ch] = static_cast<uint16_t>(Data_width[Ch] - size);
  }
  E_marker = S_marker;
  if (!cursor_after) {
    redraw_with_cursor();
    return;
  }
  // On its record when it lay after the area, on the area's start when it
  // lay inside it.
  follow_move(Curd, start, -size);
  cursor_to_position_start();
  Tonty = get_tonty(Curd);
  if (Tonty < Top) {
    Top = Tonty - Tonty % static_cast<uint32_t>(Width);
    page_list(Top, Disp_ch);
    cursol(static_cast<int>(Tonty - Top), 1);
    return;
  }
  // The whole staff: what lies between the page's start and the cursor has
  // moved too when the area lay before the page.
  redraw_with_cursor();
}

void change_level(int level) {
  if (!area_in_track(Ch)) return;
  // A note of level 0 would be saved as a note-off: the note would be lost.
  if (level < 1) level = 1;
  if (level > 127) level = 127;
  each_note([level](uint8_t* r) {
    r[1] = static_cast<uint8_t>(level);
    return true;
  });
}

int octave(int ud) {
  if (!area_in_track(Ch)) return 0;
  int stayed = 0;
  each_note([ud, &stayed](uint8_t* r) {
    int note = r[0] + 12 * ud;
    if (note < 0 || note > 127) {
      ++stayed;
      return false;
    }
    r[0] = static_cast<uint8_t>(note);
    return true;
  });
  redraw_with_cursor();
  return stayed;
}

namespace {

// Said in the message row; the text stays until the rows are cleared.
void report_stayed(int stayed) {
  if (stayed == 0) return;
  char text[48];
  std::snprintf(text, sizeof text, "%d note%s out of range stayed", stayed, stayed == 1 ? "" : "s");
  con::TextInfo was = con::info();
  con::gotoxy(4, 3);
  con::cputs(text);
  con::gotoxy(was.cur_x, was.cur_y);
}

}  // namespace

void copy_key() { block_copy(); }
void octave_up_key() { report_stayed(octave(1)); }
void octave_down_key() { report_stayed(octave(-1)); }
void level_key() {
  change_level(Cur.level);
  redraw_with_cursor();
}
void delete_area_key() { delete_area(); }

}  // namespace stepstaff
