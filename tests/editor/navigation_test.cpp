#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "score/navigation.h"
#include "score/view.h"
#include "screen/color.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff::test {
namespace {

using Navigation = EditorTest;


TEST_F(Navigation, DefaultPagesHold144Ticks) {
  EXPECT_EQ(Width, 144);
  quarters(0, 12);
  page_up();
  EXPECT_EQ(Top, 144u);
  EXPECT_EQ(Tonty, 144u);
  EXPECT_EQ(Curd, get_topcurd(0) + 6 * 4);
  page_up();  // the page that holds only the end of the track
  EXPECT_EQ(Top, 288u);
  EXPECT_EQ(*Curd, 0xFD);
  page_up();  // nothing at or after 432
  EXPECT_EQ(Top, 288u);
  page_down();
  page_down();
  EXPECT_EQ(Top, 0u);
  EXPECT_EQ(Tonty, 0u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(Navigation, HomeAndEnd) {
  quarters(0, 10);
  goto_end();
  EXPECT_EQ(Tonty, 240u);
  EXPECT_EQ(Top, 144u);
  EXPECT_EQ(*Curd, 0xFD);
  goto_home();
  EXPECT_EQ(Tonty, 0u);
  EXPECT_EQ(Top, 0u);
  EXPECT_EQ(Curd, get_topcurd(0));
}

TEST_F(Navigation, Track15IsShownAlone) {
  track(15);
  EXPECT_EQ(Ch, 15);
  EXPECT_EQ(Disp_ch, 15);
  EXPECT_EQ(Curd, get_topcurd(15));
  // The end mark of the empty track on the first staff only.
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(platform::display().pixel(52 + 6, 72 + 114 * k + 3), k == 0 ? C_line : C_back) << k;
}

TEST_F(Navigation, NextAndPreviousTrackStopAtTheEnds) {
  previous_track();
  EXPECT_EQ(Ch, 0);
  for (int i = 0; i < 20; ++i) next_track();
  EXPECT_EQ(Ch, 15);
}

struct BarCase {
  int bar;
  uint32_t top;  // 0xFFFFFFFF: nothing changes
};

// A bar of 4/4 at Division 24 is 96 ticks, as the bar lines show it: bar 3
// starts at tick 192.
TEST_F(Navigation, BarJumpsGoToTheBarOrTheNextPositionAfterIt) {
  quarters(0, 20);
  for (const BarCase c : {BarCase{3, 192}, BarCase{1, 0}, BarCase{5, 384}, BarCase{6, 480}, BarCase{7, 0xFFFFFFFF},
                          BarCase{0, 0xFFFFFFFF}, BarCase{-4, 0xFFFFFFFF}, BarCase{30000, 0xFFFFFFFF}}) {
    Top = 7;
    Tonty = 7;
    phrase_jump(c.bar);
    uint32_t expected = c.top == 0xFFFFFFFF ? 7 : c.top;
    EXPECT_EQ(Top, expected) << "bar " << c.bar;
    EXPECT_EQ(Tonty, expected) << "bar " << c.bar;
  }
}

TEST_F(Navigation, ABarJumpBetweenPositionsLandsOnTheNextOne) {
  for (int i = 0; i < 4; ++i) append(0, {60, 100, 48, 72});
  phrase_jump(2);  // tick 96 falls inside the position at 72
  EXPECT_EQ(Top, 144u);
  EXPECT_EQ(Tonty, 144u);
}

TEST_F(Navigation, PageDownOverAStepLongerThanThePageKeepsTheCursorOnThePage) {
  append(0, {60, 100, 16, 24});
  append(0, {0x80, 0, 0, 0x84, 0x58});  // a rest of 600 ticks from 24
  quarters(0, 2);
  goto_end();
  ASSERT_EQ(Tonty, 672u);
  ASSERT_EQ(Top, 576u);
  page_down();
  // The rest from 24 sounds over the page at 432: the cursor on it, its
  // page shown.
  EXPECT_EQ(Tonty, 24u);
  EXPECT_EQ(Top, 0u);
  EXPECT_EQ(Curd, get_topcurd(0) + 4);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(Navigation, PageDownAfterABarJumpToBar2DoesNothing) {
  quarters(0, 20);
  phrase_jump(2);
  ASSERT_EQ(Top, 96u);
  page_down();
  EXPECT_EQ(Top, 96u);
  EXPECT_EQ(Tonty, 96u);
}

TEST_F(Navigation, ACancelledBarDialogChangesNothing) {
  quarters(0, 20);
  phrase_jump(2);
  script("wait 100\ntype 12\\e\n");
  EXPECT_EQ(phrase_change(), 0);
  EXPECT_EQ(Top, 96u);
  EXPECT_EQ(Tonty, 96u);
}

TEST_F(Navigation, TheBarDialogJumps) {
  quarters(0, 20);
  script("wait 100\ntype 3\\r\n");
  EXPECT_EQ(phrase_change(), 3);
  EXPECT_EQ(Top, 192u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(Navigation, ATrackThatEndsBeforeTheCursorPutsTheCursorAtItsEnd) {
  quarters(0, 40);
  quarters(4, 2);
  cursor_at(0, 600);
  ASSERT_EQ(Top, 576u);
  track(4);
  EXPECT_EQ(Ch, 4);
  EXPECT_EQ(Disp_ch, 3);
  EXPECT_EQ(Curd, track_end(4));
  EXPECT_EQ(Tonty, 48u);
  EXPECT_EQ(Top, 0u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(Navigation, AnotherTrackKeepsTheTickOrTakesItsNextPosition) {
  quarters(0, 10);
  for (int i = 0; i < 5; ++i) append(1, {60, 100, 48, 48});
  cursor_at(0, 72);
  track(1);
  EXPECT_EQ(Tonty, 96u);
  EXPECT_EQ(Top, 0u);
  track(0);
  EXPECT_EQ(Tonty, 96u);
}

TEST_F(Navigation, TheCloserViewKeepsTheCursorOnThePage) {
  quarters(0, 12);
  cursor_at(0, 96);
  closer_view();
  EXPECT_EQ(Step_size, 192);
  EXPECT_EQ(Width, 72);
  EXPECT_EQ(Top, 72u);
  EXPECT_LT(Tonty - Top, static_cast<uint32_t>(Width));
  cursor_at(0, 24);
  closer_view();  // left half: the page stays
  EXPECT_EQ(Top, 0u);
  EXPECT_EQ(Width, 36);
}

TEST_F(Navigation, TheWiderViewStopsBeforeAPageOutgrows16Bits) {
  Division = 480;
  Width = page_width();
  ASSERT_EQ(Width, 2880);
  for (int i = 0; i < 10; ++i) wider_view();
  EXPECT_EQ(Step_size, 12);
  EXPECT_EQ(Width, 23040);
}

// From 3 pixels a quarter the scale halves to 1: the page then holds the
// ticks of 576 pixels at that scale, not twice the old width.
TEST_F(Navigation, TheWiderViewStopsAtOnePixelPerQuarter) {
  for (int i = 0; i < 10; ++i) wider_view();
  EXPECT_EQ(Step_size, 1);
  EXPECT_EQ(Width, 13824);
  for (int i = 0; i < 12; ++i) closer_view();
  EXPECT_EQ(Step_size, 768);
  EXPECT_EQ(Width, 18);
}

TEST_F(Navigation, TheCloserViewKeepsAPageOfAtLeastOneTick) {
  Division = 2;  // a coarse time base, as a file may bring
  Width = page_width();
  for (int i = 0; i < 10; ++i) closer_view();
  EXPECT_EQ(Step_size, 768);
  EXPECT_EQ(Width, 1);
  Division = 1;
  Step_size = 96;
  Width = page_width();
  for (int i = 0; i < 10; ++i) closer_view();
  EXPECT_EQ(Step_size, 384);
  EXPECT_EQ(Width, 1);
  quarters(0, 3);
  increment();  // a page turn divides by the width
  EXPECT_EQ(Top, 24u);
}

TEST_F(Navigation, OctaveKeysMoveTheStaffAndRedraw) {
  disp_octave(-1);
  EXPECT_EQ(Oct, -4);
  disp_octave(1);
  disp_octave(1);
  EXPECT_EQ(Oct, -2);
}

TEST_F(Navigation, ForwardAndBackByTimePositions) {
  append(0, {60, 100, 8, 0, 64, 100, 8, 24, 67, 100, 8, 0x81, 0x02});  // a chord, a long note
  append(0, {72, 100, 8, 24});
  increment();
  EXPECT_EQ(Tonty, 24u);
  increment();
  EXPECT_EQ(Tonty, 154u);
  EXPECT_EQ(Top, 144u);
  decrement();
  EXPECT_EQ(Tonty, 24u);
  EXPECT_EQ(Top, 0u);
  decrement();
  EXPECT_EQ(Tonty, 0u);
  EXPECT_EQ(Curd, get_topcurd(0));
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

}  // namespace
}  // namespace stepstaff::test
