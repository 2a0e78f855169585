// Where entry at the start of a track puts its records: after the tempo,
// key and time signature that open the song.
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "score/step_entry.h"
#include "song/meta_records.h"
#include "song/track.h"

namespace stepstaff::test {
namespace {

using EntryPoint = EditorTest;

Bytes opening() {
  Bytes b;
  for (const auto& r : {tempo_record(500000), code_record(3), beat_record(4)}) b.insert(b.end(), r.begin(), r.end());
  return b;
}

TEST_F(EntryPoint, ANoteAtTheStartGoesAfterTheSongsOpeningRecords) {
  append(0, opening());
  Curd = get_topcurd(0);
  Tonty = 0;
  play({60}, 0x50);
  Bytes want = opening();
  want.insert(want.end(), {0x3C, 0x50, 0x08, 0x0C});
  EXPECT_EQ(track_bytes(0), want);
  EXPECT_EQ(Tonty, 12u);
  EXPECT_EQ(*Curd, 0xFD);
}

TEST_F(EntryPoint, ARestAtTheStartGoesAfterThemToo) {
  append(0, opening());
  append(0, {0x3C, 0x50, 0x08, 0x0C});
  Curd = get_topcurd(0);
  Tonty = 0;
  enter_rest();
  Bytes want = opening();
  want.insert(want.end(), {0x80, 0x00, 0x00, 0x0C, 0x3C, 0x50, 0x08, 0x0C});
  EXPECT_EQ(track_bytes(0), want);
  EXPECT_EQ(Tonty, 12u);
}

TEST_F(EntryPoint, OnlyTheStartOfTheSongIsPassedOver) {
  Bytes rec = tempo_record(400000);
  append(0, {0x3C, 0x50, 0x08, 0x0C});
  append(0, rec);
  uint8_t* at = get_topcurd(0) + 4;
  EXPECT_EQ(entry_point(at, 12), at);  // a tempo change later in the song
  EXPECT_EQ(entry_point(get_topcurd(1), 0), get_topcurd(1));  // an empty track
}

}  // namespace
}  // namespace stepstaff::test
