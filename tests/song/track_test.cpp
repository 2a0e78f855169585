#include <gtest/gtest.h>

#include "support/song_fixture.h"

namespace stepstaff::test {
namespace {

TEST_F(SongTest, AnEmptySongIsSixteenTrackEndsAndTheSongEnd) {
  Bytes want(16, 0xFD);
  want.push_back(0xFE);
  EXPECT_EQ(Bytes(CURD_TOP, CURD_TOP + 17), want);
  EXPECT_EQ(Curd, CURD_TOP);
  EXPECT_EQ(S_marker, CURD_TOP);
  EXPECT_EQ(E_marker, CURD_TOP);
  EXPECT_EQ(used_bytes(), 17);
  EXPECT_EQ(free_bytes(), Buffer_size - 17);
  EXPECT_EQ(get_topcurd(3), CURD_TOP + 3);
  EXPECT_EQ(get_curd(0, 3), 2);
  EXPECT_EQ(Cp.curd, CURD_TOP + 3);
  EXPECT_EQ(get_curd(1, 3), 3);
}

// Track 2: a three-note chord (steps 0, 0, 24), a control change placed on a
// note (0, 48), then a meta and a repeat mark opening a position, a note.
class NavigationTest : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    append(1, {50, 60, 10, 96});
    append(2, {60, 100, 16, 0});    // 0  chord, tick 0
    append(2, {64, 100, 16, 0});    // 4
    append(2, {67, 100, 16, 24});   // 8
    append(2, {0xB0, 7, 90, 0});    // 12 tick 24
    append(2, {62, 100, 30, 48});   // 16
    append(2, {0xFF, 0x01, 1, 'x', 0xFF, 4, 0, 0});  // 20 tick 72
    append(2, {0xF5, 1, 0, 0});     // 28
    append(2, {0xB0, 10, 64, 0});   // 32
    append(2, {65, 100, 8, 12});    // 36
    Ch = 2;
  }
  static uint8_t* at(int offset) { return get_topcurd(2) + offset; }
};

TEST_F(NavigationTest, TimePositionsForwardAndBack) {
  EXPECT_EQ(inc_step(at(0)), at(12));
  EXPECT_EQ(get_step(at(0)), 24);
  EXPECT_EQ(inc_step(at(4)), at(12));
  EXPECT_EQ(dec_step(at(12)), at(0));
  EXPECT_EQ(dec_step(at(20)), at(12));
  EXPECT_EQ(dec_step(at(0)), at(0));
  EXPECT_EQ(inc_step(at(20)), track_fd(2));
  EXPECT_EQ(inc_step(track_fd(2)), track_fd(2));
  EXPECT_EQ(get_step(track_fd(2)), 0);
  EXPECT_EQ(dec_step(track_fd(2)), at(20));
}

TEST_F(NavigationTest, RecordByRecordStaysInTheTrack) {
  const int offsets[] = {0, 4, 8, 12, 16, 20, 28, 32, 36, 40};
  uint8_t* p = at(0);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(p = inc_curd(p), at(offsets[i]));
  EXPECT_EQ(inc_curd(p), p);  // the end-of-track byte returns itself
  for (int i = 8; i >= 0; --i) EXPECT_EQ(p = dec_curd(p), at(offsets[i]));
  EXPECT_EQ(dec_curd(p), p);  // the first record returns itself
  EXPECT_EQ(inc_curd(song_end()), song_end());
}

TEST_F(NavigationTest, TicksOfRecords) {
  const struct {
    int offset;
    uint32_t tick;
  } cases[] = {{0, 0}, {4, 24}, {12, 24}, {16, 72}, {20, 72}, {36, 84}, {40, 84}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(get_tonty(at(c.offset)), c.tick);
  }
}

TEST_F(NavigationTest, SkippingTheHeadOfATimePosition) {
  EXPECT_EQ(go_top(at(20)), at(36));   // meta, repeat, control passed
  EXPECT_EQ(go_ctrl(at(20)), at(32));  // only meta and repeat passed
  EXPECT_EQ(go_top(at(12)), at(16));
  EXPECT_EQ(go_ctrl(at(12)), at(12));
  EXPECT_EQ(go_top(at(0)), at(0));
  EXPECT_EQ(go_top(track_fd(2)), track_fd(2));
}

TEST_F(NavigationTest, GetCurdCodes) {
  const struct {
    uint32_t total;
    int ch;
    int code;
    int offset;  // -1: the end-of-track byte
    uint32_t tick;
  } cases[] = {
      {0, 2, 1, 0, 0},     // tick 0 of a non-empty track
      {24, 2, 0, 12, 24},  // exact
      {10, 2, 1, 12, 24},  // inside the chord's step
      {30, 2, 1, 20, 72},
      {72, 2, 0, 20, 72},
      {84, 2, 2, -1, 84},  // reaching the end
      {80, 2, 2, -1, 84},
      {0, 5, 2, -2, 0},    // empty track (-2: its start)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    EXPECT_EQ(get_curd(c.total, c.ch), c.code);
    uint8_t* want = c.offset == -1 ? track_fd(c.ch) : c.offset == -2 ? get_topcurd(c.ch)
                                                                     : at(c.offset);
    EXPECT_EQ(Cp.curd, want);
    EXPECT_EQ(Cp.tonty, c.tick);
  }
  // Beyond the end: 3, Cp as it was.
  ASSERT_EQ(get_curd(24, 2), 0);
  EXPECT_EQ(get_curd(85, 2), 3);
  EXPECT_EQ(Cp.curd, at(12));
  EXPECT_EQ(get_curd(5, 5), 3);
}

TEST_F(NavigationTest, DelCurdAndDelStep) {
  del_curd(at(4));
  EXPECT_EQ(Data_width[2], 36);
  EXPECT_EQ(at(4)[0], 67);
  del_step(at(0));  // the rest of the chord: two records
  EXPECT_EQ(Data_width[2], 28);
  EXPECT_EQ(at(0)[0], 0xB0);
  del_curd(track_fd(2));
  del_step(track_fd(2));
  EXPECT_EQ(Data_width[2], 28);
  EXPECT_EQ(track_bytes(1), (Bytes{50, 60, 10, 96}));
  EXPECT_EQ(*song_end(), 0xFE);
}

TEST_F(SongTest, DelStepAtTheEndOfATrackKeepsTheTrackEnd) {
  append(3, {60, 100, 10, 24});
  append(3, {62, 100, 10, 0});
  append(3, {0xB0, 1, 2, 0});
  append(4, {70, 1, 1, 1});
  del_step(get_topcurd(3) + 4);
  EXPECT_EQ(track_bytes(3), (Bytes{60, 100, 10, 24}));
  EXPECT_EQ(Data_width[3], 4);
  EXPECT_EQ(*track_fd(3), 0xFD);
  EXPECT_EQ(track_bytes(4), (Bytes{70, 1, 1, 1}));
}

TEST_F(SongTest, AFourByteNoteAtTrackZerosEndMovesEveryLaterTrack) {
  ONP note{60, 100, 8, 12, 6};
  ASSERT_TRUE(write_curd(track_fd(0), note));
  EXPECT_EQ(Data_width[0], 4);
  for (int k = 1; k <= 16; ++k) EXPECT_EQ(get_topcurd(k), CURD_TOP + 4 + k);
  EXPECT_EQ(*get_topcurd(16), 0xFE);
}

TEST_F(SongTest, TrackOfFollowsTheTrackStarts) {
  append(0, {60, 100, 8, 12});
  EXPECT_EQ(track_of(get_topcurd(0)), 0);
  EXPECT_EQ(track_of(track_fd(0)), 0);
  EXPECT_EQ(track_of(get_topcurd(1)), 1);
  EXPECT_EQ(track_of(track_fd(15)), 15);
}

}  // namespace
}  // namespace stepstaff::test
