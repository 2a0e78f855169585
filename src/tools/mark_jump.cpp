// Jumping the cursor to the nearest mark after or before it, across tracks.
#include "score/navigation.h"
#include "score/step_entry.h"
#include "song/record.h"
#include "song/track.h"
#include "tools/marks.h"

namespace stepstaff {

namespace {

// Where the cursor stands for a mark: the start of the time position that
// holds its record (a record put in front of a marked one at the same time
// leaves the mark inside the position).
uint8_t* place(uint8_t* p) {
  if (*p == kEndOfTrack) return p;
  int back = size_of_prv(p);
  if (back == 0 || st_of(p - back) != 0) return p;
  return dec_step(p);
}

void go_to(uint8_t* position) {
  int ch = channel_check(position);
  if (ch > 15) return;
  if (ch != Ch) track(ch);
  uint32_t t = get_tonty(position);
  long bar = phrase_ticks() > 0 ? phrase_ticks() : 1;
  phrase_jump(static_cast<int>(t / static_cast<uint32_t>(bar)) + 1);
  while (Curd < position && *Curd != kEndOfTrack) {
    uint8_t* was = Curd;
    increment();
    if (Curd == was) break;
  }
}

}  // namespace

void move_nearmark(uint8_t* curd, int direction) {
  int count = mark_count();
  if (count == 0 || !curd) return;
  uint8_t* m[kMarkSlots] = {};
  for (int i = 0; i <= count; ++i) m[i] = place(Marker_table[i].position);
  if (curd >= m[0]) {
    if (direction == 0) return;
    go_to(curd > m[0] ? m[0] : m[1]);
    return;
  }
  int i = 0;
  while (i < count && m[i] > curd) ++i;
  if (direction == 0) {
    go_to(m[i - 1]);
    return;
  }
  if (i == count) return;
  go_to(m[i] != curd ? m[i] : m[i + 1]);
}

void mark_key() { add_mark(Curd); }
void previous_mark_key() { move_nearmark(Curd, 1); }
void next_mark_key() { move_nearmark(Curd, 0); }

}  // namespace stepstaff
