#include <gtest/gtest.h>

#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
using namespace platform;
namespace {

class ComposeTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    con::cursor_visible(false);
  }
  uint32_t at(int x, int y, bool blink_phase = true) {
    std::vector<uint32_t> px(kScreenWidth * kScreenHeight);
    display().compose(px.data(), blink_phase);
    return px[y * kScreenWidth + x] & 0xFFFFFF;
  }
  std::vector<uint32_t> screen(bool blink_phase = true) {
    std::vector<uint32_t> px(kScreenWidth * kScreenHeight);
    display().compose(px.data(), blink_phase);
    for (auto& p : px) p &= 0xFFFFFF;
    return px;
  }
  static bool ink(const Glyph& g, int x, int y) {
    return (g.rows[y] >> ((g.width == 16 ? 15 : 7) - x)) & 1;
  }
  void fill_plane(uint8_t c) {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) display().set_pixel(x, y, c);
  }
};

TEST_F(ComposeTest, StartPaletteIsThePc9801s) {
  struct Case {
    int index;
    uint32_t rgb;
  } cases[] = {{0, 0x000000}, {1, 0x000077}, {2, 0x770000}, {3, 0x770077}, {4, 0x007700},
               {5, 0x007777}, {6, 0x777700}, {7, 0x777777}, {8, 0x444444}, {9, 0x0000FF},
               {10, 0xFF0000}, {12, 0x00FF00}, {14, 0xFFFF00}, {15, 0xFFFFFF}};
  for (const Case& c : cases) {
    display().set_pixel(c.index, 0, uint8_t(c.index));
    EXPECT_EQ(at(c.index, 0), c.rgb) << "colour " << c.index;
  }
}

TEST_F(ComposeTest, GraphicsOffShowsBlackUnderTheText) {
  fill_plane(15);
  display().graphics_on = false;
  EXPECT_EQ(at(300, 300), 0x000000u);
}

TEST_F(ComposeTest, TextBackgroundLetsGraphicsThrough) {
  ASSERT_TRUE(font_loaded());
  fill_plane(1);
  con::textattr(0xE0);
  con::cputs("A");
  const Glyph* g = find_glyph(U'A');
  ASSERT_NE(g, nullptr);
  auto px = screen();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(px[y * kScreenWidth + x], ink(*g, x, y) ? 0xFFFFFFu : 0x000077u) << x << "," << y;
}

TEST_F(ComposeTest, ReverseCellIsFilledAndItsGlyphIsTransparent) {
  fill_plane(4);
  con::textattr(0x40 | text_attr::kReverse);  // red
  con::cputs("B");
  const Glyph* g = find_glyph(U'B');
  ASSERT_NE(g, nullptr);
  auto px = screen();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(px[y * kScreenWidth + x], ink(*g, x, y) ? 0x007700u : 0xFF0000u) << x << "," << y;
}

TEST_F(ComposeTest, FullWidthCharacterCoversTwoCells) {
  con::cputs("\xE3\x81\x82");  // HIRAGANA A
  EXPECT_EQ(display().text[0][0].wide, 1);
  EXPECT_EQ(display().text[0][1].wide, 2);
  EXPECT_EQ(con::wherex(), 3);
  const Glyph* g = find_glyph(U'\u3042');
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->width, 16);
  auto px = screen();
  int lit_right_half = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(px[y * kScreenWidth + x], ink(*g, x, y) ? 0xFFFFFFu : 0u) << x << "," << y;
      lit_right_half += x >= 8 && ink(*g, x, y);
    }
  EXPECT_GT(lit_right_half, 0);
}

TEST_F(ComposeTest, UnderlineBlinkAndCursor) {
  con::textattr(0xE0 | text_attr::kUnderline | text_attr::kBlink);
  con::cputs("W");
  for (int x = 0; x < 8; ++x) EXPECT_EQ(at(x, 15, false), 0xFFFFFFu);
  // With the blink phase off the glyph is hidden but not its underline.
  auto off = screen(false);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(off[y * kScreenWidth + x], 0u);
  EXPECT_NE(screen(true), off);

  con::cursor_visible(true);  // at the second cell
  display().text[0][1].attr = 0x00;
  for (int x = 8; x < 16; ++x) {
    EXPECT_EQ(at(x, 13), 0u);
    EXPECT_EQ(at(x, 14), 0xFFFFFFu) << "a black cell's cursor still shows";
  }
  display().text[0][1].attr = 0x20;
  EXPECT_EQ(at(8, 15), 0x0000FFu);
  con::cursor_visible(false);
  EXPECT_EQ(at(8, 15), 0u);
}

TEST_F(ComposeTest, MissingGlyphShowsABox) {
  display().text[0][0].ch = U'\U0010FFFD';
  EXPECT_EQ(char_cells(U'\U0010FFFD'), 1);
  EXPECT_EQ(at(1, 1), 0xFFFFFFu);
  EXPECT_EQ(at(3, 8), 0u);
  EXPECT_EQ(at(1, 8), 0xFFFFFFu);
}

TEST_F(ComposeTest, SpriteAndXorMasksClippedAtTheEdge) {
  fill_plane(8);  // grey 444444
  auto& s = display().sprite;
  s.shape.fill(0xFFFF);                    // screen mask keeps everything ...
  for (int i = 16; i < 32; ++i) s.shape[i] = 0;
  s.shape[0] = 0x3FFF;   // ... but the first two pixels of row 0 are cleared
  s.shape[16] = 0x6000;  // pixel 1 and 2 of row 0 flipped
  s.hot_x = 1, s.hot_y = 0;
  s.x = 101, s.y = 50;
  s.shown = true;
  EXPECT_EQ(at(100, 50), 0x000000u);  // cleared
  EXPECT_EQ(at(101, 50), 0xFFFFFFu);  // cleared then flipped
  EXPECT_EQ(at(102, 50), 0xBBBBBBu);  // kept then flipped
  EXPECT_EQ(at(103, 50), 0x444444u);  // kept
  s.x = 638, s.y = 399;  // mostly off screen: only three pixels are drawn
  EXPECT_EQ(at(637, 399), 0x000000u);
  EXPECT_EQ(at(638, 399), 0xFFFFFFu);
  EXPECT_EQ(at(639, 399), 0xBBBBBBu);
  EXPECT_EQ(at(639, 398), 0x444444u);
  s.shown = false;
  EXPECT_EQ(at(639, 399), 0x444444u);
}

}  // namespace
}  // namespace stepstaff::test
