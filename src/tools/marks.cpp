// The mark table: setting, removing and finding marks, and keeping them on
// their records while the song changes.
#include "tools/marks.h"

#include <algorithm>

#include "score/navigation.h"
#include "score/view.h"
#include "song/record.h"
#include "song/track.h"

namespace stepstaff {

MARKER Marker_table[kMarkSlots];

namespace {

int Count = 0;  // marks in front of the end entry

void set_end_entry() {
  Marker_table[Count] = MARKER{CURD_TOP, 0};
  for (int i = Count + 1; i < kMarkSlots; ++i) Marker_table[i] = MARKER{CURD_TOP, 9};
}

void remove_entry(int i) {
  for (int j = i; j < Count; ++j) Marker_table[j] = Marker_table[j + 1];
  --Count;
  set_end_entry();
}

// Under the interrupt lock, after every move of the block: marks move with
// their records, and a mark on a removed record goes with it.
void follow_edits(uint8_t* pos, long delta) {
  for (int i = 0; i < Count;) {
    uint8_t*& p = Marker_table[i].position;
    if (delta < 0 && p >= pos && p < pos - delta) {
      remove_entry(i);
      continue;
    }
    follow_move(p, pos, delta);
    ++i;
  }
}

int smallest_free_number() {
  for (int n = 1; n <= 9; ++n) {
    bool used = false;
    for (int i = 0; i < Count; ++i) used = used || Marker_table[i].number == n;
    if (!used) return n;
  }
  return 0;
}

// The first entry at or before curd (the end entry at the latest).
int first_at_or_before(const uint8_t* curd) {
  int i = 0;
  while (i < Count && Marker_table[i].position > curd) ++i;
  return i;
}

}  // namespace

int mark_count() { return Count; }

void put_marks(const MARKER* marks, int count) {
  Count = std::clamp(count, 0, kMarkSlots - 1);
  std::copy(marks, marks + Count, Marker_table);
  set_end_entry();
}

void init_mark() {
  Count = 0;
  set_end_entry();
  add_pointer_fixer(follow_edits);
}

void add_mark(uint8_t* curd) {
  if (!curd) return;
  int i = first_at_or_before(curd);
  // A mark can be taken off a full table; only a tenth is refused.
  if (Marker_table[i].position == curd) {
    delete_mark(curd);
    return;
  }
  if (Count >= kMarkSlots - 1) return;
  int number = smallest_free_number();
  for (int j = Count; j >= i; --j) Marker_table[j + 1] = Marker_table[j];
  Marker_table[i] = MARKER{curd, static_cast<int16_t>(number)};
  ++Count;
  set_end_entry();
  redraw_track();
  cursol(static_cast<int>(Tonty - Top), 1);
}

void delete_mark(uint8_t* curd) {
  for (int i = 0; i < Count; ++i) {
    if (Marker_table[i].position != curd) continue;
    remove_entry(i);
    // Drawn again rather than erased: the box crosses staff lines and notes.
    redraw_track();
    cursol(static_cast<int>(Tonty - Top), 1);
    return;
  }
}

int check_mark(const uint8_t* curd) {
  for (int i = 0; i < Count; ++i)
    if (Marker_table[i].position == curd) return Marker_table[i].number;
  return 0;
}

void mark_on_position(long xn, const uint8_t* first) {
  const uint8_t* end = inc_step(const_cast<uint8_t*>(first));
  for (int i = 0; i < Count; ++i) {
    const uint8_t* p = Marker_table[i].position;
    if (p == first || (p > first && p < end)) {
      mark(Marker_table[i].number, xn, 1);
      return;
    }
  }
}

int channel_check(const uint8_t* curd) {
  for (int i = 0; i < 16; ++i)
    if (curd < get_topcurd(i + 1)) return i;
  return 16;
}

}  // namespace stepstaff
