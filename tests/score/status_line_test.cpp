#include "score/status_line.h"

#include <gtest/gtest.h>

#include <cstring>

#include "score_screens.h"

namespace stepstaff::test {
namespace {

TEST_F(ScoreTest, FunctionKeyLabelSets) {
  set_color(2);
  set_specialkey(2);
  EXPECT_EQ(text_row(1), std::string(80, ' '));
  for (int k = 0; k < 10; ++k) EXPECT_EQ(px(64 * k, 0), C_menue_off);
  EXPECT_EQ(platform::con::getattr(), 0xE0);
  set_specialkey(1);
  EXPECT_EQ(text_row(1), " track+  track-  width+  width-          tempo+  tempo-  level+  level-         ");
}

TEST_F(ScoreTest, LitAndUnlitBoxes) {
  set_color(3);
  set_specialkey(0);
  special_key(6, 1);
  EXPECT_EQ(count_color(320, 0, 382, 15, C_menue_on), 63 * 16);
  EXPECT_EQ(px(383, 8), C_back);
  special_key(6, -2);
  EXPECT_EQ(count_color(320, 0, 382, 15, C_menue_off), 63 * 16);
  special_key(11, 1);  // no such box
  special_key(0, 1);
  EXPECT_EQ(count_color(0, 0, 639, 15, C_menue_on), 0);
}

TEST_F(ScoreTest, ALongNameStopsAtTheScreenEdge) {
  set_color(2);
  channel_report();
  std::memset(Name, 'n', kNameSize);  // not even terminated
  name_report();
  EXPECT_EQ(text_row(2, 6, 80), std::string(75, 'n'));
  EXPECT_EQ(text_row(3), std::string(80, ' '));
  std::strcpy(Name, "short");
  name_report();
  // The 53 columns are cleared; the rest waits for the track and bar
  // read-outs.
  EXPECT_EQ(text_row(2, 1, 58), "     short" + std::string(48, ' '));
}

TEST_F(ScoreTest, ReportsPrintAtScreenCellsInsideADialog) {
  platform::con::window(21, 6, 52, 8);
  platform::con::gotoxy(3, 2);
  phrase_report(12);
  EXPECT_EQ(text_row(2, 68, 74), "Phs  12");
  EXPECT_EQ(platform::con::info().left, 21);
  EXPECT_EQ(platform::con::wherex(), 3);
  EXPECT_EQ(platform::con::wherey(), 2);
}

TEST_F(ScoreTest, TempoReadOut) {
  set_color(2);
  tempo_report(1);
  EXPECT_EQ(text_row(25, 64, 70), "   = 85");
  Tempo = 500000;
  tempo_report(1);
  EXPECT_EQ(text_row(25, 64, 70), "   =120");
  AUTOPLAYF = 4;
  tempo_report(1);
  EXPECT_EQ(text_row(25, 64, 70), "ex_sync");
  AUTOPLAYF = 0;
  tempo_report(0);
  EXPECT_EQ(text_row(25, 64, 70), "       ");
  EXPECT_EQ(count_color(510, 380, 529, 399, C_back), 20 * 20);
  Tempo = 0;  // no tempo: no division by zero
  tempo_report(1);
  EXPECT_EQ(text_row(25, 64, 70), "   =  0");
  // Graphics operations leave the viewport on the current track's system.
  viewporttype vp;
  GVIEWSETTING(&vp);
  EXPECT_EQ(vp.left, 52);
  EXPECT_EQ(vp.top, 37);
}

TEST_F(ScoreTest, LevelAndTrackReadOuts) {
  Cur.level = 7;
  level_report();
  EXPECT_EQ(text_row(25, 52, 54), "  7");
  Ch = 15;
  channel_report();
  EXPECT_EQ(text_row(2, 60, 65), "Trk 16");
}

}  // namespace
}  // namespace stepstaff::test
