#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "score/glyphs.h"
#include "score_screens.h"

namespace stepstaff::test {
namespace {

class StartScreen : public ScoreTest, public ::testing::WithParamInterface<int> {};

TEST_P(StartScreen, StaffLinesClefsBarsAndPalette) {
  draw_start_screen(GetParam());
  for (int k = 0; k < 3; ++k) {
    int y0 = 72 + 114 * k;
    for (int n = 0; n <= 10; ++n) {
      int y = y0 + 6 * n;
      if (n == 5) {
        EXPECT_EQ(px(300, y), C_back) << "no middle line, system " << k;
        continue;
      }
      for (int x : {0, 51, 300, 639}) EXPECT_EQ(px(x, y), C_line) << x << "," << y;
    }
    // Clefs in the margin.
    for (int i = 0; i < 123; ++i) EXPECT_EQ(px(Qnt[2 * i], 67 + 114 * k + Qnt[2 * i + 1]), C_line);
    for (int i = 0; i < 43; ++i) EXPECT_EQ(px(Pnt[2 * i], 109 + 114 * k + Pnt[2 * i + 1]), C_line);
    // One bar of 4/4 is 384 pixels: the first bar line, then the end mark
    // of the empty track just right of the left edge.
    EXPECT_EQ(px(52 + 384, y0 + 3), C_line);
    EXPECT_EQ(px(52 + 384, y0 + 39), C_line);
    EXPECT_EQ(px(52 + 384, y0 + 33), C_back);
    EXPECT_EQ(px(52 + 96, y0 + 3), C_back);
    EXPECT_EQ(px(52 + 6, y0 + 3), C_line);
    EXPECT_EQ(px(52 + 7, y0 + 3), C_back);
    EXPECT_EQ(px(52 + 11, y0 + 3), C_line);
  }
  // Function-key boxes with a one-pixel gap between them; the status band.
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(px(64 * k + 30, 8), C_menue_off);
    EXPECT_EQ(px(64 * k + 63, 8), C_back);
  }
  EXPECT_EQ(count_color(2, 16, 637, 32, C_empty), 636 * 17);
  // The palette's boxes, the last cell, the tie arc and the glyphs.
  for (int x : {100, 140, 160, 200, 220, 380, 400, 440}) EXPECT_EQ(px(x, 389), C_line) << x;
  EXPECT_EQ(px(300, 379), C_line);
  EXPECT_EQ(px(150, 399), C_line);
  EXPECT_EQ(px(420, 390), C_marker);
  EXPECT_EQ(px(145, 382), C_onp);  // (140 + 5, 379 + 3) of the arc
  EXPECT_EQ(px(200 + 20 * 5 + 4, 379 + 16), C_onp);  // quarter note head
}

TEST_P(StartScreen, PaletteCursorsOnTheTemplate) {
  draw_start_screen(GetParam());
  // The template is an eighth note, normal articulation: the cursor image
  // is laid by exclusive-or over cell 3 (x 261) and the middle cell (x 120).
  int hl = C_back ^ C_marker;
  EXPECT_EQ(px(261 + 18, 398), hl);
  EXPECT_EQ(px(120 + 10, 390), hl);
  EXPECT_EQ(px(120, 390), C_line ^ C_marker);
  EXPECT_EQ(px(281 + 18, 398), C_back);
  EXPECT_EQ(px(100 + 15, 395), C_back);
  EXPECT_EQ(ponp, 6);
  EXPECT_EQ(pkont, 2);
}

TEST_P(StartScreen, LabelsAndReadOuts) {
  draw_start_screen(GetParam());
  EXPECT_EQ(text_row(1), " load    save    rename  midi in sub     play   continuecursol p record  setting");
  EXPECT_EQ(text_row(2, 60, 74), "Trk  1  Phs   1");
  EXPECT_EQ(text_row(2, 6, 58), std::string(53, ' '));
  EXPECT_EQ(text_row(25, 52, 54), "100");
  EXPECT_EQ(text_row(25, 64, 70), "   = 85");
  const auto& text = platform::display().text;
  EXPECT_EQ(text[0][0].attr, T_menue);
  EXPECT_EQ(text[1][59].attr, T_report);
  EXPECT_EQ(text[24][51].attr, T_level);
  EXPECT_EQ(text[24][63].attr, T_name);
  // The quarter note of the tempo read-out.
  EXPECT_EQ(count_color(510, 380, 529, 399, C_onp), 46);
}

INSTANTIATE_TEST_SUITE_P(Schemes, StartScreen, ::testing::Values(1, 2, 3));

TEST_F(ScoreTest, KeySignaturesInTheMargins) {
  struct Case {
    int code;
    int sharps, flats;
  };
  for (Case c : {Case{1, 0, 0}, Case{2, 1, 0}, Case{6, 5, 0}, Case{7, 0, 1}, Case{11, 0, 5}, Case{12, 0, 0}}) {
    clear_plane();
    header(c.code);
    // The signs' pixels and nothing else in the signature area.
    const int16_t* sign = c.sharps ? Shs : Fls;
    int lift = c.sharps ? 2 : 1;
    const int xs[5] = {22, 25, 28, 31, 34};
    const int sharp_y[5] = {19, 28, 16, 25, 34}, flat_y[5] = {30, 21, 33, 24, 36};
    std::set<std::pair<int, int>> want;
    for (int i = 0; i < c.sharps + c.flats; ++i)
      for (int j = 1; j + 1 < sign[0]; j += 2)
        want.insert({xs[i] - 5 + sign[j], 37 + (c.sharps ? sharp_y[i] : flat_y[i]) + lift + sign[j + 1]});
    std::set<std::pair<int, int>> got;
    for (int y = 37; y < 37 + 64; ++y)
      for (int x = 0; x < 52; ++x)
        if (px(x, y) == C_onp) got.insert({x, y});
    EXPECT_EQ(got, want) << "code " << c.code;
    // The lower staff of every system carries the same signs.
    EXPECT_EQ(count_color(17, 37 + 64, 45, 37 + 113, C_onp), count_color(17, 37, 45, 37 + 63, C_onp))
        << "code " << c.code;
    EXPECT_EQ(count_color(17, 37 + 228, 45, 37 + 341, C_onp), count_color(17, 37, 45, 37 + 113, C_onp));
  }
}

TEST_F(ScoreTest, EventListLayoutNarrowsThePage) {
  S_window = 1;
  Width = page_width();
  new_page();
  EXPECT_EQ(px(447, 72), C_line);
  EXPECT_EQ(px(448, 72), C_back);
  EXPECT_EQ(Width, 96);
}

}  // namespace
}  // namespace stepstaff::test
