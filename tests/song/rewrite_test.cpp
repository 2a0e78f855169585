// Rewriting a record in place: the pointers to it stay on it, those after it
// follow, the marked area keeps it, and a longer record that does not fit
// changes nothing.
#include <gtest/gtest.h>

#include "support/song_fixture.h"

namespace stepstaff::test {
namespace {

uint8_t* On = nullptr;     // a pointer kept on the rewritten record
uint8_t* After = nullptr;  // and one on the record after it
void fix(uint8_t* pos, long delta) {
  follow_move(On, pos, delta);
  follow_move(After, pos, delta);
}

TEST_F(SongTest, ARewrittenRecordKeepsThePointersToIt) {
  struct Case {
    Bytes to;
    const char* what;
  };
  const Case cases[] = {
      {{60, 100, 0x81, 0x00, 0x83, 0x60}, "longer"},
      {{60, 100, 8}, "shorter"},
      {{62, 90, 8, 12}, "the same size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset(4096);
    append(0, {0x80, 0, 0, 12, 60, 100, 8, 12, 64, 100, 8, 12});
    append(1, {65, 100, 8, 12});
    uint8_t* rec = get_topcurd(0) + 4;
    On = rec;
    After = rec + 4;
    S_marker = rec;
    E_marker = rec + 4;  // the marked area is the record alone
    add_pointer_fixer(fix);
    ASSERT_TRUE(rewrite_record(rec, c.to.data(), static_cast<int>(c.to.size())));
    EXPECT_EQ(track_bytes(0), cat({{0x80, 0, 0, 12}, c.to, {64, 100, 8, 12}}));
    EXPECT_EQ(track_bytes(1), (Bytes{65, 100, 8, 12}));
    EXPECT_EQ(On, rec);
    EXPECT_EQ(After, rec + c.to.size());
    EXPECT_EQ(S_marker, rec);
    EXPECT_EQ(E_marker, rec + c.to.size());
  }
}

TEST_F(SongTest, ALongerRecordThatDoesNotFitChangesNothing) {
  reset(17 + 8 + kSetUpRecordBytes);
  append(0, {60, 100, 8, 12, 64, 100, 8, 12});
  Bytes before(CURD_TOP, CURD_TOP + used_bytes());
  const uint8_t longer[] = {60, 100, 0x81, 0x00, 12};
  EXPECT_FALSE(rewrite_record(get_topcurd(0), longer, 5));
  EXPECT_EQ(Bytes(CURD_TOP, CURD_TOP + used_bytes()), before);
}

TEST_F(SongTest, EditingKeepsRoomInTrackZeroForTheSetUpRecords) {
  reset(2 * kMaxTrackBytes + 4096);
  long room = kMaxTrackBytes - 1 - kSetUpRecordBytes;
  Bytes rests;
  for (long i = 0; i < room / 4; ++i) rests.insert(rests.end(), {0x80, 0, 0, 1});
  append(0, rests);
  long left = room - Data_width[0];
  Bytes more(static_cast<size_t>(left + 1), 0);
  EXPECT_FALSE(insert_bytes(get_topcurd(0), more.data(), left + 1));
  // The records a save adds still go in; other tracks are not held back.
  Bytes set_up(kSetUpRecordBytes, 0);
  EXPECT_TRUE(insert_set_up_records(set_up.data(), kSetUpRecordBytes));
  EXPECT_EQ(Data_width[0] + 1, kMaxTrackBytes - left);
  Bytes wide(static_cast<size_t>(room + kSetUpRecordBytes), 0);
  EXPECT_TRUE(insert_bytes(track_fd(1), wide.data(), static_cast<long>(wide.size())));
}

}  // namespace
}  // namespace stepstaff::test
