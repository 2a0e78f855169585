#include "screen/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/display.h"
#include "platform/pointer.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"

namespace stepstaff::test {
namespace {

namespace pf = platform;

std::vector<size_t> requests;
void* recording_alloc(size_t n) {
  requests.push_back(n);
  return std::malloc(n);
}
void* refusing_alloc(size_t n) {
  requests.push_back(n);
  return nullptr;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GMODE();
    reset_colors();
    Mousef = -2;
    requests.clear();
    set_save_allocator(recording_alloc);
    draw_score();
  }
  void TearDown() override { set_save_allocator(nullptr); }

  // Something to cover: a different colour at every pixel of a 16 x 16 tile.
  static void draw_score() {
    for (int y = 0; y < pf::kScreenHeight; ++y)
      for (int x = 0; x < pf::kScreenWidth; ++x) GPSET(x, y, (x * 7 + y * 3) % 16);
  }
  static std::vector<uint8_t> plane() {
    const uint8_t* p = pf::display().plane();
    return {p, p + pf::kScreenWidth * pf::kScreenHeight};
  }
  static int px(int x, int y) { return pf::display().pixel(x, y); }
  static viewporttype viewport() {
    viewporttype vp;
    GVIEWSETTING(&vp);
    return vp;
  }
  static TWINDOW dialog(int x, int y, int w, int h, int back = 9, int select = 10) {
    TWINDOW t{x, y, w, h};
    t.back_color = int16_t(back);
    t.select_color = int16_t(select);
    return t;
  }
};

TEST(GimagesizeTest, BytesToSaveARectangle) {
  struct Case { int x1, y1, x2, y2; unsigned want; };
  const Case cases[] = {
      {0, 0, 0, 0, 8},          {0, 0, 7, 0, 8},         {0, 0, 8, 0, 12},
      {0, 0, 160, 144, 12184},  // the settings window
      {0, 0, 224, 288, 33528},  // the program list, the largest the program saves
      {0, 0, 639, 203, 65284},  // full width, the most rows that fit
  };
  for (const Case& c : cases) EXPECT_EQ(gimagesize(c.x1, c.y1, c.x2, c.y2), c.want) << c.x2 << "x" << c.y2;
}

TEST_F(WindowTest, SettingsWindowCoversItsCellsAndSavesWhatLiesBeneath) {
  TWINDOW t = dialog(55, 5, 20, 9);
  tw_open(&t, 1);
  EXPECT_EQ(t.wd.x_base, 432);
  EXPECT_EQ(t.wd.y_base, 64);
  EXPECT_EQ(t.wd.x_width, 160);
  EXPECT_EQ(t.wd.y_width, 144);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], 12184u + 2);
  EXPECT_EQ(t.sw, 1);
  EXPECT_EQ(t.mode, 1);
  // The viewport is now the window: its drawing is window-relative.
  viewporttype vp = viewport();
  EXPECT_EQ(vp.left, 432);
  EXPECT_EQ(vp.top, 64);
  EXPECT_EQ(vp.right, 592);
  EXPECT_EQ(vp.bottom, 208);
  tw_close(&t);
}

TEST_F(WindowTest, FrameTitleBandAndBackground) {
  TWINDOW t = dialog(11, 6, 10, 4, 9);
  tw_open(&t, 1);  // graphic window (80, 80) to (160, 144)
  struct Probe { int x, y, colour; };
  const Probe probes[] = {
      {80, 80, C_window},   {160, 80, C_window},  {80, 144, C_window}, {160, 144, C_window},
      {85, 120, C_window},  {86, 120, 9},         {155, 120, C_window}, {154, 120, 9},
      {120, 139, C_window}, {120, 138, 9},        {120, 96, C_window},  {120, 97, 9},
      {79, 120, (79 * 7 + 120 * 3) % 16},         {161, 120, (161 * 7 + 120 * 3) % 16},
  };
  for (const Probe& p : probes) EXPECT_EQ(px(p.x, p.y), p.colour) << p.x << "," << p.y;
  EXPECT_EQ(t.wd.frame_width, 5);
  EXPECT_EQ(t.wd.frame_color, C_window);
  tw_close(&t);
}

TEST_F(WindowTest, OpeningAndClosingLeavesTheGraphicsAsTheyWere) {
  GVIEWPORT(3, 4, 500, 300);
  auto before = plane();
  for (int mode : {1, 3}) {
    TWINDOW t = dialog(21, 6, 32, 3);
    tw_open(&t, mode);
    EXPECT_NE(plane(), before);
    tw_close(&t);
    EXPECT_EQ(plane(), before) << "mode " << mode;
    EXPECT_EQ(t.sw, -2);
    EXPECT_EQ(viewport().left, 3);
    EXPECT_EQ(viewport().bottom, 300);
  }
}

TEST_F(WindowTest, NestedWindowsRestoreInReverseOrder) {
  auto before = plane();
  TWINDOW menu = dialog(20, 7, 27, 17);
  TWINDOW sub = dialog(25, 3, 18, 6);
  tw_open(&menu, 3);
  tw_select(&menu, 2);
  auto with_menu = plane();
  tw_open(&sub, 1);
  tw_select(&sub, 1);
  tw_close(&sub);
  EXPECT_EQ(plane(), with_menu);
  viewporttype vp = viewport();
  EXPECT_EQ(vp.left, menu.wd.x_base);
  EXPECT_EQ(vp.top, menu.wd.y_base);
  tw_close(&menu);
  EXPECT_EQ(plane(), before);
  EXPECT_EQ(viewport().right, 639);
}

TEST_F(WindowTest, SecondCloseAndCloseOfANeverOpenedWindowChangeNothing) {
  TWINDOW t = dialog(21, 6, 32, 3);
  tw_open(&t, 3);
  tw_close(&t);
  GVIEWPORT(10, 10, 20, 20);
  auto after = plane();
  tw_close(&t);
  EXPECT_EQ(plane(), after);
  EXPECT_EQ(viewport().left, 10);
  TWINDOW never = dialog(21, 6, 32, 3);  // a template as a dialog declares it
  tw_close(&never);
  w_close(&never.wd);
  EXPECT_EQ(plane(), after);
  EXPECT_EQ(viewport().left, 10);
}

TEST_F(WindowTest, SelectBarMovesAndZeroRemovesIt) {
  TWINDOW t = dialog(11, 6, 10, 6, 9, 10);
  tw_open(&t, 0);  // graphic window from (80, 80), 80 x 96
  auto bar_colour = [](int n) { return px(80 + 40, 80 + n * 16 + 8); };
  tw_select(&t, 2);
  EXPECT_EQ(t.select_number, 2);
  EXPECT_EQ(bar_colour(2), 10);
  // From frame_width to x_width - frame_width: the frame's inner columns.
  EXPECT_EQ(px(80 + 4, 80 + 40), C_window);
  EXPECT_EQ(px(80 + 5, 80 + 40), 10);
  EXPECT_EQ(px(80 + 75, 80 + 40), 10);
  EXPECT_EQ(px(80 + 76, 80 + 40), C_window);
  EXPECT_EQ(px(120, 80 + 32), 10);  // 17 rows: 32..48
  EXPECT_EQ(px(120, 80 + 48), 10);
  EXPECT_EQ(px(120, 80 + 49), 9);
  auto lit = plane();
  tw_select(&t, 2);  // the same line again redraws it in place
  EXPECT_EQ(plane(), lit);
  tw_select(&t, 3);
  EXPECT_EQ(bar_colour(2), 9);
  EXPECT_EQ(bar_colour(3), 10);
  tw_select(&t, 0);
  EXPECT_EQ(t.select_number, 0);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(bar_colour(n), 9) << n;
  tw_close(&t);
}

TEST_F(WindowTest, WindowWithoutASaveBufferOpensAndIsClearedOnClosing) {
  set_save_allocator(refusing_alloc);
  GBACKCOLOR(0);
  auto before = plane();
  TWINDOW t = dialog(21, 6, 32, 3);
  tw_open(&t, 1);
  EXPECT_EQ(t.sw, 1);
  EXPECT_EQ(t.mode, 0);
  EXPECT_EQ(t.wd.g_buffer, nullptr);
  EXPECT_EQ(px(t.wd.x_base + 100, t.wd.y_base + 30), 9);
  tw_close(&t);
  for (int y = 0; y < pf::kScreenHeight; ++y)
    for (int x = 0; x < pf::kScreenWidth; ++x) {
      bool inside = x >= 160 && x <= 416 && y >= 80 && y <= 128;
      ASSERT_EQ(px(x, y), inside ? 0 : before[y * 640 + x]) << x << "," << y;
    }
}

TEST_F(WindowTest, WindowTooLargeForTheSizeWordIsNotSaved) {
  TWINDOW t = dialog(1, 1, 79, 24);  // the whole screen: far more than 65,535 bytes
  tw_open(&t, 1);
  EXPECT_EQ(t.mode, 0);
  EXPECT_EQ(t.sw, 1);
  for (size_t n : requests) EXPECT_LE(n, 65535u + 2);
  tw_close(&t);
  EXPECT_EQ(px(300, 200), 0);
}

TEST_F(WindowTest, CursorIsShownAgainAfterDrawingOnlyWhileTheMouseIsInUse) {
  pf::display().sprite.shown = false;
  TWINDOW t = dialog(21, 6, 32, 3);
  tw_open(&t, 0);
  tw_close(&t);
  EXPECT_FALSE(pf::display().sprite.shown);
  Mousef = 1;
  tw_open(&t, 0);
  EXPECT_TRUE(pf::display().sprite.shown);
  tw_close(&t);
  EXPECT_TRUE(pf::display().sprite.shown);
}

class MouseSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::pointer().set_present(true);
    pf::pointer().host_move(0, 0);
    INIT_MOUSE();
    Mousef = 1;
  }
  void TearDown() override {
    CLOSE_MOUSE();
    Mousef = -2;
  }
};

TEST_F(MouseSelectTest, EventsBecomeLinesAndClicks) {
  auto& p = pf::pointer();
  struct Case {
    const char* name;
    void (*feed)();
    int want;
  };
  const Case cases[] = {
      {"nothing", [] {}, 0},
      {"title row", [] { pf::pointer().host_move(50, 100); }, 1},
      {"third line", [] { pf::pointer().host_move(50, 140); }, 3},
      {"last of several moves", [] { pf::pointer().host_move(50, 110); pf::pointer().host_move(51, 150); }, 4},
      {"left press", [] { pf::pointer().host_button(true, true); }, -1},
      {"move then right press", [] { pf::pointer().host_move(60, 120); pf::pointer().host_button(false, true); }, -2},
      {"release", [] { pf::pointer().host_button(true, false); }, 0},
  };
  for (const Case& c : cases) {
    clear_mouse_buffer();
    c.feed();
    EXPECT_EQ(mouse_select(100), c.want) << c.name;
  }
  p.host_move(10, 10);
  p.host_button(true, true);
  clear_mouse_buffer();
  EXPECT_EQ(mouse_waiting(), 0);
}

TEST_F(MouseSelectTest, NothingWhileTheMouseIsNotInUse) {
  pf::pointer().host_button(true, true);
  Mousef = -2;
  EXPECT_EQ(mouse_select(0), 0);
  Mousef = 1;
  EXPECT_EQ(mouse_select(0), -1);
}

}  // namespace
}  // namespace stepstaff::test
