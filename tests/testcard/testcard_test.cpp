// Runs the test card on the simulated machine and checks what it shows.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/display.h"
#include "support/png_read.h"
#include "testcard_layout.h"

namespace stepstaff::test {
namespace {

using namespace testcard;
namespace pf = platform;

constexpr uint32_t kWhite = 0xFFFFFF;

class TestCard : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Each test may run in a process of its own, side by side with the others.
    std::string dir = ::testing::TempDir() + "testcard." + std::to_string(getpid()) + ".";
    shot_path = dir + "png";
    text_path = dir + "txt";
    std::string script_path = dir + "script";
    std::ofstream(script_path) << "wait 200\nshot " << shot_path << "\ntext " << text_path << "\nkey esc\n";
    std::string cmd = "STEPSTAFF_SCRIPT=" + script_path + " " STEPSTAFF_TESTCARD;
    exit_status = std::system(cmd.c_str());
    png_ok = read_png(shot_path, &shot, &png_error);
    std::ifstream in(text_path);
    for (std::string line; std::getline(in, line);) text.push_back(line);
    pf::display().reset_palette();
    std::remove(script_path.c_str());
    std::remove(shot_path.c_str());
    std::remove(text_path.c_str());
  }
  void SetUp() override {
    ASSERT_EQ(exit_status, 0);
    ASSERT_TRUE(png_ok) << png_error;
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 400);
  }
  static uint32_t colour(int n) {
    const pf::Rgb4& c = pf::display().palette[n];
    return uint32_t(c.r * 17) << 16 | uint32_t(c.g * 17) << 8 | uint32_t(c.b * 17);
  }
  static uint32_t at(int x, int y) { return shot.rgb(x, y); }

  static inline std::string shot_path, text_path, png_error;
  static inline int exit_status = -1;
  static inline bool png_ok = false;
  static inline RgbaImage shot;
  static inline std::vector<std::string> text;
};

TEST_F(TestCard, PaletteSwatches) {
  for (int n = 0; n < 16; ++n) EXPECT_EQ(at(n * kSwatchWidth + 20, 16), colour(n)) << "swatch " << n;
}

TEST_F(TestCard, Lines) {
  for (int x = 0; x < 640; ++x) EXPECT_EQ(at(x, kBorderTop), colour(kBorderColor)) << x;
  for (int y = kBorderTop; y < 400; ++y) {
    EXPECT_EQ(at(0, y), colour(kBorderColor)) << y;
    EXPECT_EQ(at(639, y), colour(kBorderColor)) << y;
  }
  for (int x = kLineLeft; x <= kLineRight; ++x) {
    if (x == kVerticalX) continue;  // the vertical line crosses here
    EXPECT_EQ(at(x, kHorizontalY), colour(kHorizontalColor)) << x;
  }
  for (int y = kLineTop; y <= kLineBottom; ++y) EXPECT_EQ(at(kVerticalX, y), colour(kVerticalColor)) << y;
  // The falling diagonal: the minor step rounds to the nearest row.
  int dx = kLineRight - kLineLeft, dy = kLineBottom - kLineTop;
  for (int i = 0; i <= dx; ++i) {
    int x = kLineLeft + i, y = kLineTop + (2 * i * dy + dx) / (2 * dx);
    if (x == kVerticalX || y == kHorizontalY || std::abs(x - 160) < 3) continue;
    EXPECT_EQ(at(x, y), colour(kDiagonalColor)) << x << "," << y;
  }
  EXPECT_EQ(at(kLineLeft + 1, kLineTop), colour(0));
  EXPECT_EQ(at(kLineRight, kLineTop), colour(kDiagonalColor));
  EXPECT_EQ(at(kLineLeft, kLineBottom), colour(kDiagonalColor));
}

TEST_F(TestCard, BarsAndAnExclusiveOrPutTwiceLeavesThemUnchanged) {
  auto inside = [](const int* r, int x, int y) { return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]; };
  for (int y = kBar1[1] - 4; y <= kBar2[3] + 4; ++y)
    for (int x = kBar1[0] - 4; x <= kBar2[2] + 4; ++x) {
      int want = inside(kBar2, x, y) ? kBar2Color : inside(kBar1, x, y) ? kBar1Color : 0;
      ASSERT_EQ(at(x, y), colour(want)) << x << "," << y;
    }
}

TEST_F(TestCard, ExclusiveOrPutCombinesWithTheScreen) {
  for (int y = kXorOnce[1]; y <= kXorOnce[3]; ++y)
    for (int x = kXorOnce[0]; x <= kXorOnce[2]; ++x)
      ASSERT_EQ(at(x, y), colour(kXorOnceColor ^ checker_color(x - kXorOnce[0], y - kXorOnce[1])))
          << x << "," << y;
}

TEST_F(TestCard, ReverseVideoCell) {
  int left = (kReverseCol - 1) * 8, top = (kReverseRow - 1) * 16;
  for (int y = top; y < top + 16; ++y)
    for (int x = left; x < left + 8; ++x) ASSERT_EQ(at(x, y), kWhite) << x << "," << y;
  // The blank beside it is not reversed: the graphics show through.
  for (int y = top; y < top + 16; ++y) ASSERT_EQ(at(left + 8 + 3, y), colour(0)) << y;
}

TEST_F(TestCard, FullWidthCharacterSpansTwoCells) {
  const pf::Glyph* g = pf::find_glyph(kWideChar);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->width, 16);
  int left = (kWideCol - 1) * 8, top = (kWideRow - 1) * 16;
  int lit_right_half = 0;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      bool lit = (g->rows[r] >> (15 - c)) & 1;
      ASSERT_EQ(at(left + c, top + r), lit ? kWhite : colour(0)) << "row " << r << " column " << c;
      lit_right_half += lit && c >= 8;
    }
  EXPECT_GT(lit_right_half, 0);
}

TEST_F(TestCard, TextPlaneHoldsBothMessages) {
  ASSERT_EQ(text.size(), 25u);
  EXPECT_NE(text[kMessageRow1 - 1].find(kMessage1), std::string::npos) << text[kMessageRow1 - 1];
  EXPECT_NE(text[kMessageRow2 - 1].find(kMessage2), std::string::npos) << text[kMessageRow2 - 1];
  EXPECT_NE(text[kWideRow - 1].find("口 full width"), std::string::npos) << text[kWideRow - 1];
  EXPECT_NE(text[kTitleRow - 1].find("stepstaff test card"), std::string::npos);
}

}  // namespace
}  // namespace stepstaff::test
