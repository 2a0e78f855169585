// The whole song as one value: captured and restored byte for byte with its
// settings, cursor and page, and what a refused change must leave as it was.
#include <gtest/gtest.h>

#include <cstring>

#include "score/view.h"
#include "song/song_snapshot.h"
#include "support/song_fixture.h"

namespace stepstaff::test {
namespace {

class SnapshotTest : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    reset_view();
    append(0, note(60, 100, 12, 24));
    append(3, cat({note(62, 90, 200, 24), meta(0x01, {'h', 'i'}), rest(48)}));
    append(15, ctrl(0xB0, 7, 100, 0));
    Division = 96;
    Tempo = 500000;
    Beat = 18;
    Rith = 3;
    Code = 5;
    TCH[2] = 255;
    Pgm_no[1] = 40;
    std::strcpy(Name, "a song");
    std::strcpy(Track_text[4], "strings");
    Ch = 3;
    Curd = get_topcurd(3) + 5;  // the record after the first note
    Tonty = 24;
    S_marker = get_topcurd(3);
    E_marker = end_of_track(3);
    Top = 96;
    Disp_ch = 3;
    Setup_records = meta(0x51, {0x07, 0xA1, 0x20});
  }
  void TearDown() override {
    Setup_records.clear();
    SongTest::TearDown();
  }
};

TEST_F(SnapshotTest, ARestoredSnapshotIsTheSongItWasTakenFrom) {
  SongSnapshot taken = SongSnapshot::capture();
  Bytes bytes(CURD_TOP, CURD_TOP + used_bytes());
  uint8_t* curd = Curd;
  uint8_t* s_marker = S_marker;
  uint8_t* e_marker = E_marker;
  Bytes setup = Setup_records;

  init_buffer();
  Setup_records.clear();
  reset_song_info();
  reset_view();
  ASSERT_TRUE(taken.restore());

  EXPECT_EQ(Bytes(CURD_TOP, CURD_TOP + used_bytes()), bytes);
  EXPECT_EQ(Data_width[3], bytes.size() - 17 - 4 - 4);
  EXPECT_EQ(Division, 96);
  EXPECT_EQ(Tempo.load(), 500000u);
  EXPECT_EQ(Beat, 18);
  EXPECT_EQ(Rith, 3);
  EXPECT_EQ(Code, 5);
  EXPECT_EQ(TCH[2], 255);
  EXPECT_EQ(TCH[3], 3);
  EXPECT_EQ(Pgm_no[1].load(), 40);
  EXPECT_STREQ(Name, "a song");
  EXPECT_STREQ(Track_text[4], "strings");
  EXPECT_EQ(Ch, 3);
  EXPECT_EQ(Curd, curd);
  EXPECT_EQ(Tonty, 24u);
  EXPECT_EQ(Cp.curd, curd);
  EXPECT_EQ(Cp.tonty, 24u);
  EXPECT_EQ(S_marker, s_marker);
  EXPECT_EQ(E_marker, e_marker);
  EXPECT_EQ(Top, 96u);
  EXPECT_EQ(Disp_ch, 3);
  EXPECT_EQ(Setup_records, setup);
  EXPECT_EQ(SongSnapshot::capture(), taken);
}

TEST_F(SnapshotTest, ASnapshotMeansTheSameInAnotherBlock) {
  SongSnapshot taken = SongSnapshot::capture();
  long curd = Curd - CURD_TOP;
  reset(kBlock * 2);
  ASSERT_TRUE(taken.restore());
  EXPECT_EQ(Curd - CURD_TOP, curd);
  EXPECT_EQ(SongSnapshot::capture(), taken);
}

TEST_F(SnapshotTest, ASongTooLargeForTheBlockIsRefusedAndChangesNothing) {
  SongSnapshot large = SongSnapshot::capture();
  reset(large.size() - 1);
  SongSnapshot small = SongSnapshot::blank();
  small.track[1] = rest(24);
  ASSERT_TRUE(small.restore());
  Code = 2;
  SongSnapshot before = SongSnapshot::capture();
  EXPECT_FALSE(large.fits());
  EXPECT_FALSE(large.restore());
  EXPECT_EQ(SongSnapshot::capture(), before);

  SongSnapshot wide = before;
  wide.track[5].assign(kMaxTrackBytes, 0x80);  // one byte past the width count
  reset(2 * kMaxTrackBytes);
  before = SongSnapshot::capture();
  EXPECT_FALSE(wide.restore());
  EXPECT_EQ(SongSnapshot::capture(), before);
}

TEST_F(SnapshotTest, ABlankSongKeepsTheSettingsButNotTheNamesOrRecords) {
  SongSnapshot blank = SongSnapshot::blank();
  ASSERT_TRUE(blank.restore());
  EXPECT_EQ(used_bytes(), 17);
  EXPECT_EQ(Division, 96);
  EXPECT_EQ(Code, 5);
  EXPECT_EQ(TCH[2], 255);
  EXPECT_EQ(Name[0], 0);
  EXPECT_EQ(Track_text[4][0], 0);
  EXPECT_EQ(Ch, 0);
  EXPECT_EQ(Curd, CURD_TOP);
  EXPECT_EQ(Tonty, 0u);
  EXPECT_EQ(S_marker, CURD_TOP);
  EXPECT_EQ(Top, 0u);
  EXPECT_EQ(Disp_ch, 0);
  EXPECT_TRUE(Setup_records.empty());
}

TEST_F(SnapshotTest, ACursorOutsideTheSongGoesToItsStart) {
  SongSnapshot s = SongSnapshot::capture();
  s.cursor.ch = 16;
  s.cursor.curd = s.size() - 1;  // the end-of-song byte
  s.cursor.e_marker = 1 << 20;
  s.cursor.disp_ch = -3;
  ASSERT_TRUE(s.restore());
  EXPECT_EQ(Ch, 0);
  EXPECT_EQ(Curd, CURD_TOP);
  EXPECT_EQ(E_marker, CURD_TOP);
  EXPECT_EQ(Disp_ch, 0);
}

int Reports = 0;
void count_report() { ++Reports; }

// Every insertion that finds no room refuses and leaves the song, its
// settings and the cursor exactly as they were.
TEST_F(SongTest, ARefusedInsertionLeavesTheSongAsItsSnapshot) {
  const struct {
    const char* what;
    long block;     // the block size
    int track;      // where the insertion goes
    long fill;      // bytes already in the track
  } cases[] = {
      {"the block is full but for the room kept for set-up records",
       17 + 8 + kSetUpRecordBytes, 2, 8},
      {"the track is at its width count", 2 * kMaxTrackBytes, 2, kMaxTrackBytes - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset(c.block);
    No_room_report = count_report;
    append(c.track, Bytes(static_cast<size_t>(c.fill), 0x00));
    Ch = c.track;
    Curd = get_topcurd(c.track);
    Tonty = 0;
    Code = 7;
    SongSnapshot before = SongSnapshot::capture();
    Reports = 0;
    Bytes rec = note(60, 100, 12, 24);
    EXPECT_FALSE(write_curd(Curd, ONP{60, 100, 12, 24, 0}));
    EXPECT_FALSE(insert_bytes(end_of_track(c.track), rec.data(), static_cast<long>(rec.size())));
    EXPECT_FALSE(write_data(Curd, 0xF5));
    EXPECT_FALSE(data_move(Curd, 4));
    EXPECT_EQ(Reports, 4);
    EXPECT_EQ(SongSnapshot::capture(), before);
  }
}

}  // namespace
}  // namespace stepstaff::test
