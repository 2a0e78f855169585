// Windows over both planes on the simulated machine's console.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"
#include "screen/window.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
namespace {

namespace pf = platform;
namespace con = platform::con;

int allocations_to_refuse = 0;
void* refuse_first(size_t n) {
  if (allocations_to_refuse > 0) {
    --allocations_to_refuse;
    return nullptr;
  }
  return std::malloc(n);
}

struct Cell {
  char32_t ch;
  int attr, wide;
  bool operator==(const Cell&) const = default;
};

class TextWindowTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    GMODE();
    reset_colors();
    Mousef = -2;
    allocations_to_refuse = 0;
    set_save_allocator(refuse_first);
    draw_screen();
  }
  void TearDown() override {
    set_save_allocator(nullptr);
    SimFixture::TearDown();
  }

  // A score-like screen: every pixel coloured, every text row written in a
  // colour of its own, full-width characters among them.
  static void draw_screen() {
    for (int y = 0; y < pf::kScreenHeight; ++y)
      for (int x = 0; x < pf::kScreenWidth; ++x) GPSET(x, y, (x * 7 + y * 3) % 16);
    for (int r = 1; r <= 25; ++r) {
      con::gotoxy(1, r);
      con::textattr(((r % 7) + 1) * 32 | (r % 3 == 0 ? pf::text_attr::kReverse : 0));
      for (int c = 0; c < 79; c += 8) con::cprintf(r % 2 ? "%02d:%03d  " : "%02d口%03d ", r, c);
    }
    con::textattr(0xE0);
    con::window(5, 3, 70, 22);
    con::gotoxy(7, 4);
  }
  static std::vector<Cell> cells() {
    std::vector<Cell> out;
    for (int r = 0; r < pf::kTextRows; ++r)
      for (int c = 0; c < pf::kTextColumns; ++c) {
        const pf::TextCell& t = pf::display().text[r][c];
        out.push_back({t.ch, t.attr, t.wide});
      }
    return out;
  }
  static std::vector<uint8_t> plane() {
    const uint8_t* p = pf::display().plane();
    return {p, p + pf::kScreenWidth * pf::kScreenHeight};
  }
  static TWINDOW dialog(int x, int y, int w, int h) {
    TWINDOW t{x, y, w, h};
    t.back_color = C_window_off;
    t.select_color = C_window_on;
    return t;
  }
  static void expect_console(int left, int top, int right, int bottom, int x, int y) {
    con::TextInfo ti = con::info();
    EXPECT_EQ(ti.left, left);
    EXPECT_EQ(ti.top, top);
    EXPECT_EQ(ti.right, right);
    EXPECT_EQ(ti.bottom, bottom);
    EXPECT_EQ(ti.cur_x, x);
    EXPECT_EQ(ti.cur_y, y);
  }
};

TEST_F(TextWindowTest, OpenedWindowIsClearedWithTheCursorOnItsTitleRow) {
  TWINDOW t = dialog(21, 6, 32, 3);
  tw_open(&t, 3);
  expect_console(21, 6, 53, 9, 2, 1);
  for (int r = 5; r <= 8; ++r)
    for (int c = 20; c <= 52; ++c) ASSERT_EQ(pf::display().text[r][c].ch, U' ') << r << "," << c;
  EXPECT_NE(pf::display().text[4][20].ch, U' ');
  tw_close(&t);
}

TEST_F(TextWindowTest, ClosingRestoresBothPlanesCellByCellAndPixelByPixel) {
  auto text_before = cells();
  auto plane_before = plane();
  // Window edges that cut full-width characters in half, as well as clean ones.
  const int windows[][4] = {{21, 6, 32, 3}, {20, 4, 31, 9}, {12, 6, 60, 3}, {55, 5, 20, 9}};
  for (const auto& w : windows) {
    TWINDOW t = dialog(w[0], w[1], w[2], w[3]);
    tw_open(&t, 3);
    tw_select(&t, 1);
    con::textattr(T_dialog | pf::text_attr::kReverse);
    con::cputs("Tempo 口 120");
    con::gotoxy(1, 3);
    con::cputs("over the edge of the window and on and on");
    tw_close(&t);
    EXPECT_EQ(cells(), text_before) << "window at column " << w[0] << " row " << w[1];
    EXPECT_EQ(plane(), plane_before) << "window at column " << w[0] << " row " << w[1];
    expect_console(5, 3, 70, 22, 7, 4);
  }
}

TEST_F(TextWindowTest, NestedWindowsRestoreEachLayerAndConsoleState) {
  auto text_before = cells();
  auto plane_before = plane();
  TWINDOW menu = dialog(20, 7, 27, 17);
  tw_open(&menu, 3);
  con::cputs("menu");
  con::gotoxy(3, 5);
  auto text_menu = cells();
  auto plane_menu = plane();
  TWINDOW sub = dialog(25, 3, 18, 6);
  tw_open(&sub, 3);
  con::cputs("sub");
  tw_close(&sub);
  EXPECT_EQ(cells(), text_menu);
  EXPECT_EQ(plane(), plane_menu);
  expect_console(20, 7, 47, 24, 3, 5);
  tw_close(&menu);
  EXPECT_EQ(cells(), text_before);
  EXPECT_EQ(plane(), plane_before);
  expect_console(5, 3, 70, 22, 7, 4);
}

TEST_F(TextWindowTest, LayersNotSavedAreLeftCleared) {
  auto text_before = cells();
  auto plane_before = plane();
  struct Case { int mode, refusals; bool text_kept, graphics_kept; };
  const Case cases[] = {
      {0, 0, false, false}, {1, 0, false, true}, {2, 0, true, false}, {3, 0, true, true},
      {3, 1, false, true},  // no memory for the text: graphics still saved
      {3, 2, false, false}, {2, 1, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    allocations_to_refuse = c.refusals;
    TWINDOW t = dialog(21, 6, 32, 3);
    tw_open(&t, c.mode);
    EXPECT_EQ(t.mode, (c.text_kept ? 2 : 0) | (c.graphics_kept ? 1 : 0)) << "mode " << c.mode;
    con::cputs("dialog");
    tw_close(&t);
    auto text = cells();
    auto pixels = plane();
    for (int r = 5; r <= 8; ++r)
      for (int col = 20; col <= 52; ++col) {
        size_t i = size_t(r) * 80 + col;
        if (c.text_kept)
          ASSERT_EQ(text[i], text_before[i]) << "mode " << c.mode << " cell " << r << "," << col;
        else
          ASSERT_EQ(text[i].ch, U' ') << "mode " << c.mode << " cell " << r << "," << col;
      }
    for (int y = 80; y <= 128; ++y)
      for (int x = 160; x <= 416; ++x) {
        size_t i = size_t(y) * 640 + x;
        ASSERT_EQ(pixels[i], c.graphics_kept ? plane_before[i] : 0) << "mode " << c.mode << " at " << x << "," << y;
      }
    EXPECT_EQ(text[4 * 80 + 10], text_before[4 * 80 + 10]);
    EXPECT_EQ(pixels[10], plane_before[10]);
  }
}

TEST_F(TextWindowTest, TwoClosesInARowChangeNothingTheSecondTime) {
  TWINDOW t = dialog(21, 6, 32, 3);
  tw_open(&t, 3);
  tw_close(&t);
  con::window(2, 2, 10, 10);
  con::gotoxy(3, 3);
  con::cputs("x");
  auto text = cells();
  auto pixels = plane();
  tw_close(&t);
  EXPECT_EQ(cells(), text);
  EXPECT_EQ(plane(), pixels);
  expect_console(2, 2, 10, 10, 4, 3);
}

}  // namespace
}  // namespace stepstaff::test
