// The editor on the simulated machine with the marked area and the marks
// drawn, and helpers to give the GRPH commands and to check that a pointer
// stands on a record boundary.
#pragma once
#include "editor/editor_fixture.h"
#include "editor/key_tables.h"
#include "platform/keyboard.h"
#include "score/marked_area.h"
#include "score/staff.h"
#include "song/record.h"
#include "tools/marks.h"

namespace stepstaff::test {

// A note record with a one-byte gate and step.
inline Bytes n(uint8_t note, uint8_t st, uint8_t level = 100) { return {note, level, 16, st}; }
inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& b : parts) out.insert(out.end(), b.begin(), b.end());
  return out;
}

class AreaTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Area_column_on = marker_on;
    Mark_on = mark_on_position;
    area_reset();
    init_mark();
    No_room_report = [] { ++no_rooms; };
    no_rooms = 0;
  }
  void TearDown() override {
    Area_column_on = nullptr;
    Mark_on = nullptr;
    EditorTest::TearDown();
  }

  static void grph(uint8_t key) { dispatch_key(Grph_keys, key); }
  // The record of track ch that starts i bytes into it.
  static uint8_t* at(int ch, long i) { return get_topcurd(ch) + i; }
  // True when p is the first byte of a record of some track, or its end byte.
  static bool on_record(const uint8_t* p) {
    for (int k = 0; k < 16; ++k) {
      const uint8_t* q = get_topcurd(k);
      const uint8_t* end = end_of_track(k);
      if (p < q || p > end) continue;
      while (q < p) q += size_of(q);
      return q == p;
    }
    return false;
  }

  static inline int no_rooms = 0;
};

}  // namespace stepstaff::test
