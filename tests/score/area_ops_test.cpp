// The marked area and its commands through the GRPH keys: where the ends go,
// what copy, delete, octave and level do to the track's bytes, and the
// refusals that keep the song whole.
#include <gtest/gtest.h>

#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "score/area_fixture.h"

namespace stepstaff::test {
namespace {

namespace sc = platform::scan;

// Track 0: a chord (60, 64) at 0, 67 at 24, 69 at 48, then the end at 72.
Bytes three_positions() { return cat({n(60, 0), n(64, 24), n(67, 24), n(69, 24)}); }

using Area = AreaTest;

TEST_F(Area, StartOnAChordCoversTheWholePositionAndCopyDuplicatesIt) {
  append(0, three_positions());
  cursor_at(0, 0);
  grph(sc::kS);
  EXPECT_EQ(S_marker, at(0, 0));
  EXPECT_EQ(E_marker, at(0, 8));
  EXPECT_EQ(Marker_ch, 0);
  cursor_at(0, 72);
  grph(sc::kC);
  EXPECT_EQ(track_bytes(0), cat({three_positions(), n(60, 0), n(64, 24)}));
  EXPECT_EQ(S_marker, at(0, 0));
  EXPECT_EQ(E_marker, at(0, 8));
}

TEST_F(Area, EndMarks) {
  struct Case {
    const char* what;
    uint32_t start, end;  // ticks of the cursor for S and E
    long s, e;            // where the area then lies, bytes into the track
  };
  for (Case c : {Case{"end mark on the end record: to the end of the track", 24, 72, 8, 16},
                 Case{"end mark on a later note: after its position", 0, 24, 0, 12},
                 Case{"end mark on the start record: refused", 24, 24, 8, 12}}) {
    SCOPED_TRACE(c.what);
    init_buffer();
    area_reset();
    append(0, three_positions());
    cursor_at(0, c.start);
    grph(sc::kS);
    cursor_at(0, c.end);
    grph(sc::kE);
    EXPECT_EQ(S_marker, at(0, c.s));
    EXPECT_EQ(E_marker, at(0, c.e));
  }
}

TEST_F(Area, RefusedEnds) {
  append(0, three_positions());
  append(1, three_positions());
  cursor_at(0, 24);
  grph(sc::kS);
  cursor_at(0, 72);
  grph(sc::kS);  // the end record: the area stays
  EXPECT_EQ(S_marker, at(0, 8));
  EXPECT_EQ(E_marker, at(0, 12));
  cursor_at(1, 72);
  grph(sc::kE);  // another track
  EXPECT_EQ(E_marker, at(0, 12));
  cursor_at(0, 0);
  grph(sc::kE);  // before the start
  EXPECT_EQ(E_marker, at(0, 12));
}

TEST_F(Area, CopyNextToTheArea) {
  struct Case {
    const char* what;
    uint32_t cursor;
    Bytes after;
    long s, e;
  };
  Bytes chord = cat({n(60, 0), n(64, 24)});
  for (Case c : {Case{"on its first record: before it", 0, cat({chord, three_positions()}), 8, 16},
                 Case{"right after it", 24, cat({chord, chord, n(67, 24), n(69, 24)}), 0, 8}}) {
    SCOPED_TRACE(c.what);
    init_buffer();
    append(0, three_positions());
    cursor_at(0, 0);
    grph(sc::kS);
    cursor_at(0, c.cursor);
    grph(sc::kC);
    EXPECT_EQ(track_bytes(0), c.after);
    EXPECT_EQ(S_marker, at(0, c.s));  // the same records as before
    EXPECT_EQ(E_marker, at(0, c.e));
    EXPECT_EQ(Data_width[0], c.after.size());
  }
}

TEST_F(Area, CopyWithTheCursorInsideTheAreaIsRefused) {
  append(0, three_positions());
  cursor_at(0, 0);
  grph(sc::kS);
  cursor_at(0, 48);
  grph(sc::kE);
  cursor_at(0, 24);
  grph(sc::kC);
  EXPECT_EQ(track_bytes(0), three_positions());
  EXPECT_EQ(S_marker, at(0, 0));
  EXPECT_EQ(E_marker, at(0, 16));
}

TEST_F(Area, CopyThatDoesNotFitSaysNoRoomAndChangesNothing) {
  new_song(17 + kSetUpRecordBytes + 20);
  append(0, three_positions());
  cursor_at(0, 0);
  grph(sc::kS);
  cursor_at(0, 72);
  grph(sc::kE);
  grph(sc::kC);  // 16 more bytes: 4 are free
  EXPECT_EQ(no_rooms, 1);
  EXPECT_EQ(track_bytes(0), three_positions());
  EXPECT_EQ(Data_width[0], 16);
}

TEST_F(Area, CopyIntoAnotherTrack) {
  append(0, three_positions());
  append(1, {n(72, 24)});
  cursor_at(0, 24);
  grph(sc::kS);
  cursor_at(1, 24);
  grph(sc::kC);
  EXPECT_EQ(track_bytes(1), cat({n(72, 24), n(67, 24)}));
  EXPECT_EQ(S_marker, at(0, 8));
  EXPECT_EQ(E_marker, at(0, 12));
}

TEST_F(Area, DeleteWithTheCursorOnALaterPage) {
  quarters(0, 200);
  uint32_t page = static_cast<uint32_t>(Width);
  // The area: the first 2 pages; the cursor on the fourth page's second note.
  cursor_at(0, 0);
  grph(sc::kS);
  cursor_at(0, 2 * page - 24);
  grph(sc::kE);
  cursor_at(0, 3 * page + 24);
  uint8_t* was = Curd;
  ASSERT_EQ(Top, 3 * page);
  grph(sc::kDel);
  long size = 2 * page / 24 * 4;
  EXPECT_EQ(Curd, was - size);  // on its record
  EXPECT_EQ(Tonty, page + 24);
  EXPECT_EQ(Top, page);  // the page that now holds it
  EXPECT_EQ(Data_width[0], 200 * 4 - size);
  EXPECT_EQ(S_marker, E_marker);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(Area, DeleteWithTheCursorInsideTheAreaPutsItOnTheAreasStart) {
  append(0, cat({n(50, 24), three_positions()}));
  cursor_at(0, 24);
  grph(sc::kS);
  cursor_at(0, 48);
  grph(sc::kE);  // the chord and 67
  grph(sc::kDel);
  EXPECT_EQ(track_bytes(0), cat({n(50, 24), n(69, 24)}));
  EXPECT_EQ(Curd, at(0, 4));
  EXPECT_EQ(Tonty, 24u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(Area, CommandsOnAnAreaOfAnotherTrackAreRefused) {
  append(0, three_positions());
  append(1, three_positions());
  cursor_at(0, 0);
  grph(sc::kS);
  cursor_at(1, 0);
  for (uint8_t key : {sc::kDel, sc::kU, sc::kD, sc::kL}) grph(key);
  EXPECT_EQ(track_bytes(0), three_positions());
  EXPECT_EQ(track_bytes(1), three_positions());
}

TEST_F(Area, OctaveAndLevel) {
  // A rest, a program change, notes near both ends of the range.
  Bytes rest = {0x80, 0, 0, 24};
  Bytes program = {0xC0, 5, 0, 0};
  append(0, cat({rest, program, n(120, 0), n(60, 24), n(5, 24), n(66, 24, 30)}));
  cursor_at(0, 0);
  grph(sc::kS);
  cursor_at(0, 48);
  grph(sc::kE);  // 66 stays outside
  cursor_at(0, 96);
  grph(sc::kU);
  EXPECT_EQ(track_bytes(0), cat({rest, program, n(120, 0), n(72, 24), n(17, 24), n(66, 24, 30)}));
  EXPECT_NE(row(2).find("1 note out of range stayed"), std::string::npos) << row(2);
  grph(sc::kD);
  grph(sc::kD);  // 5 stays this time
  EXPECT_EQ(track_bytes(0), cat({rest, program, n(96, 0), n(48, 24), n(5, 24), n(66, 24, 30)}));
  Cur.level = 77;
  grph(sc::kL);
  EXPECT_EQ(track_bytes(0),
            cat({rest, program, n(96, 0, 77), n(48, 24, 77), n(5, 24, 77), n(66, 24, 30)}));
  Cur.level = 0;  // a level the template can have, but no note can
  grph(sc::kL);
  EXPECT_EQ(track_bytes(0),
            cat({rest, program, n(96, 0, 1), n(48, 24, 1), n(5, 24, 1), n(66, 24, 30)}));
}

TEST_F(Area, OctaveOnRestsAndControlsOnlyChangesNothing) {
  Bytes only = {0x80, 0, 0, 24, 0xC0, 5, 0, 0, 0x80, 0, 0, 24};
  append(0, only);
  cursor_at(0, 0);
  grph(sc::kS);
  cursor_at(0, 48);
  grph(sc::kE);
  grph(sc::kU);
  grph(sc::kD);
  EXPECT_EQ(track_bytes(0), only);
}

TEST_F(Area, EndsFollowTheirRecordsThroughEntryBeforeThem) {
  append(0, three_positions());
  cursor_at(0, 24);
  grph(sc::kS);
  cursor_at(0, 0);
  play({50});
  EXPECT_EQ(*S_marker, 67);
  EXPECT_EQ(*E_marker, 69);
  EXPECT_TRUE(on_record(S_marker) && on_record(E_marker));
}

TEST_F(Area, TheAreaIsDrawnAsAColumnBehindItsPositions) {
  append(0, three_positions());
  cursor_at(0, 24);
  grph(sc::kS);
  const int top = kSystemTop;
  int x = kSystemLeft + static_cast<int>(step_x(24)) + 7;
  const uint8_t* p = platform::display().plane();
  auto px = [&](int xx, int yy) { return p[yy * platform::kScreenWidth + xx]; };
  EXPECT_EQ(px(x + 1, top + 1), C_marker);
  EXPECT_EQ(px(x + 17, top + 112), C_marker);
  EXPECT_EQ(px(x + 9, top + 35), C_line);  // a staff line across it
  EXPECT_EQ(px(x + 9, top + 65), C_marker);  // no middle C line
  int x0 = kSystemLeft + static_cast<int>(step_x(0)) + 7;
  EXPECT_NE(px(x0 + 1, top + 1), C_marker);  // not the chord before it
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

// Large areas, and areas changed while the song plays: the play pointers and
// the area's ends stay on records.
class AreaWhilePlaying : public AreaTest {
 protected:
  void SetUp() override {
    AreaTest::SetUp();
    reset_playback();
    connect_board();
  }
  void TearDown() override {
    if (AUTOPLAYF != 0) end_play();
    AUTOPLAYF = 0;
    platform::machine().timer().set_handler(nullptr);
    AreaTest::TearDown();
  }
  static bool play_pointers_on_records() {
    for (int ch = 0; ch < 16; ++ch)
      if (Play[ch].pointer && !on_record(Play[ch].pointer)) return false;
    return true;
  }
};

TEST_F(AreaWhilePlaying, TenThousandRecordsCopiedAndDeleted) {
  new_song(kDefaultSongBlock);
  Bytes many;
  for (int i = 0; i < 10000; ++i) {
    Bytes r = n(static_cast<uint8_t>(40 + i % 40), static_cast<uint8_t>(i % 3 == 0 ? 0 : 1));
    many.insert(many.end(), r.begin(), r.end());
  }
  append(1, many);
  append(2, many);
  cursor_at(1, 0);
  grph(sc::kS);
  goto_end();
  grph(sc::kE);
  ASSERT_EQ(E_marker - S_marker, 40000);
  for (int ch = 0; ch < 16; ++ch) Play[ch].pointer = get_topcurd(ch);
  stepstaff::play(1);
  AUTOPLAYF = 1;
  sim().advance_ms(200);
  cursor_at(1, 0);
  grph(sc::kC);
  EXPECT_EQ(Data_width[1], 40000);  // twice that is too wide for a track: refused
  EXPECT_EQ(no_rooms, 1);
  cursor_at(2, 5);
  grph(sc::kS);
  goto_end();
  grph(sc::kE);
  cursor_at(0, 0);
  grph(sc::kC);  // into track 0, before what plays
  EXPECT_EQ(Data_width[0], E_marker - S_marker);
  EXPECT_TRUE(play_pointers_on_records());
  sim().advance_ms(200);
  cursor_at(2, 100);
  grph(sc::kDel);
  EXPECT_TRUE(play_pointers_on_records());
  EXPECT_TRUE(on_record(Curd));
  EXPECT_TRUE(on_record(S_marker) && on_record(E_marker));
  sim().advance_ms(500);
  cursor_at(1, 0);
  grph(sc::kS);
  goto_end();
  grph(sc::kE);
  cursor_at(1, 0);
  grph(sc::kDel);
  EXPECT_EQ(Data_width[1], 0);
  EXPECT_TRUE(play_pointers_on_records());
  sim().advance_ms(500);
  EXPECT_TRUE(play_pointers_on_records());
}

}  // namespace
}  // namespace stepstaff::test
