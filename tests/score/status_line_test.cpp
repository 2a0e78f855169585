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

TEST_F(ScoreTest, ReadOutsClearTheirWholeField) {
  phrase_report(1000);
  EXPECT_EQ(text_row(2, 68, 75), "Phs 1000");
  phrase_report(1);
  EXPECT_EQ(text_row(2, 68, 76), "Phs   1  ");
  Tempo = 50000;  // 1200 a minute
  tempo_report(1);
  EXPECT_EQ(text_row(25, 64, 71), "   =1200");
  tempo_report(0);
  EXPECT_EQ(text_row(25, 64, 75), std::string(12, ' '));
  Tempo = 500000;
  tempo_report(1);
  tempo_report(1);
  EXPECT_EQ(text_row(25, 64, 75), "   =120     ");
}

// Cells of a row as UTF-8, a full-width character once.
std::string utf8_row(int row, int first, int last) {
  std::string s;
  for (int c = first; c <= last; ++c) {
    const platform::TextCell& cell = platform::display().text[row - 1][c - 1];
    if (cell.wide == 2) continue;
    char32_t ch = cell.ch;
    if (ch < 0x80) {
      s += static_cast<char>(ch);
    } else if (ch < 0x800) {
      s += static_cast<char>(0xC0 | (ch >> 6));
      s += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      s += static_cast<char>(0xE0 | (ch >> 12));
      s += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      s += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return s;
}

struct NameCase {
  const char* bytes;
  const char* shown;
};

TEST_F(ScoreTest, SongNamesShowAsTextOfTheScreen) {
  const NameCase cases[] = {
      {"plain", "plain"},
      {"a\x07" "b\x1b[2Jc\nd\x7f", "a?b?[2Jc?d?"},
      {"\x93\xfa\x96\x7b\x8c\xea", "日本語"},          // Shift-JIS
      {"\xe6\x97\xa5\xe6\x9c\xac", "日本"},            // UTF-8 stays
      {"\x82\xa0\xff", "あ?"},                          // no Shift-JIS for the last byte
  };
  for (const NameCase& c : cases) {
    std::memset(Name, 0, kNameSize);
    std::strcpy(Name, c.bytes);
    name_report();
    std::string row = utf8_row(2, 6, 58);
    EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), c.shown) << c.bytes;
  }
}

TEST_F(ScoreTest, AFullWidthNameStopsAtTheScreenEdgeInCells) {
  std::memset(Name, 0, kNameSize);
  for (int i = 0; i < 45; ++i) std::strcat(Name, "\x82\xa0");  // 45 x "あ", 90 cells
  name_report();
  std::string row = utf8_row(2, 6, 80);
  EXPECT_EQ(row, [] { std::string s; for (int i = 0; i < 37; ++i) s += "あ"; return s + " "; }());
  EXPECT_EQ(Name[0], '\x82');  // the bytes are kept as they are
}

TEST_F(ScoreTest, ASaveIsReportedBesideTheName) {
  std::strcpy(Name, "song");
  saved_report("tune.mid");
  EXPECT_EQ(text_row(2, 6, 58), "song  saved tune.mid" + std::string(33, ' '));
  Name[0] = 0;
  saved_report("tune.mid");
  EXPECT_EQ(text_row(2, 6, 58), "saved tune.mid" + std::string(39, ' '));
}

}  // namespace
}  // namespace stepstaff::test
