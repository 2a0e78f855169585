#include <gtest/gtest.h>

#include "platform/real_machine_layout.h"

namespace stepstaff::test {
using namespace platform;
namespace {

TEST(RealLayout, ScreenIsScaledByWholeFactorsFrom2xAndCentred) {
  struct Case {
    int out_w, out_h;
    Viewport v;
  } cases[] = {
      {640, 400, {0, 0, 640, 400}},
      {1280, 800, {0, 0, 1280, 800}},
      {1300, 900, {10, 50, 1280, 800}},    // bars around a 2x picture
      {2000, 820, {360, 10, 1280, 800}},   // height decides
      {1920, 1200, {0, 0, 1920, 1200}},    // 3x
      {1919, 1200, {319, 200, 1280, 800}},  // one pixel short of 3x
      {320, 400, {0, 100, 320, 200}},      // too small: an even shrink
      {640, 100, {240, 0, 160, 100}},
      {1228, 768, {0, 0, 1228, 767}},      // between 1x and 2x: filled, aspect kept
      {1366, 740, {91, 0, 1184, 740}},
      {1279, 800, {0, 0, 1279, 799}},      // one pixel short of 2x
      {960, 1000, {0, 200, 960, 600}},
  };
  for (const auto& c : cases) {
    Viewport v = fit_screen(c.out_w, c.out_h);
    EXPECT_EQ(v.x, c.v.x) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(v.y, c.v.y) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(v.w, c.v.w) << c.out_w << "x" << c.out_h;
    EXPECT_EQ(v.h, c.v.h) << c.out_w << "x" << c.out_h;
  }
}

TEST(RealLayout, PointerPositionsMapToScreenPixelsAndStayOnIt) {
  Viewport v = fit_screen(1300, 900);  // 2x at (10, 50)
  struct Case {
    int wx, wy, x, y;
  } cases[] = {
      {10, 50, 0, 0},     {11, 51, 0, 0},      {12, 52, 1, 1},
      {1289, 849, 639, 399}, {0, 0, 0, 0},     {5000, 5000, 639, 399},
      {650, 450, 320, 200},
  };
  for (const auto& c : cases) {
    int x, y;
    window_to_screen(v, c.wx, c.wy, &x, &y);
    EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
    EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
  }
}

TEST(RealLayout, AWarpedPointerReadsBackAsTheSamePixel) {
  // At whole-number scales; a shrunken window has fewer pixels than the screen.
  for (Viewport v : {fit_screen(640, 400), fit_screen(1300, 900), fit_screen(1920, 1200)}) {
    for (int x : {0, 1, 319, 638, 639})
      for (int y : {0, 1, 199, 398, 399}) {
        int wx, wy, bx, by;
        screen_to_window(v, x, y, &wx, &wy);
        window_to_screen(v, wx, wy, &bx, &by);
        EXPECT_EQ(bx, x) << v.w;
        EXPECT_EQ(by, y) << v.h;
      }
  }
}

TEST(RealLayout, ScaleSettingAcceptsWholeFactorsAndWarnsOnOthers) {
  struct Case {
    const char* text;
    int scale;
    bool warns;
  } cases[] = {
      {nullptr, 2, false}, {"", 2, false}, {"1", 1, false}, {"3", 3, false}, {"8", 8, false},
      {"0", 2, true},      {"9", 2, true}, {"-1", 2, true}, {"2.5", 2, true}, {"big", 2, true},
      {"3x", 2, true},     {"99999999999999999999", 2, true},
  };
  for (const auto& c : cases) {
    std::string warning;
    EXPECT_EQ(parse_scale(c.text, &warning), c.scale) << (c.text ? c.text : "null");
    EXPECT_EQ(!warning.empty(), c.warns) << (c.text ? c.text : "null");
  }
}

TEST(RealLayout, WindowScaleShrinksToFitTheDesktop) {
  EXPECT_EQ(fit_scale(2, 1920, 1080), 2);
  EXPECT_EQ(fit_scale(3, 1920, 1080), 2);  // 1200 rows do not fit
  EXPECT_EQ(fit_scale(2, 1024, 768), 1);
  EXPECT_EQ(fit_scale(2, 320, 200), 1);    // never below 1
}

TEST(RealLayout, TheFirstWindowIsTheLargestThatFitsTheDesktop) {
  struct Case {
    const char* setting;
    int area_w, area_h;
    WindowSize size;
  } cases[] = {
      {nullptr, 1366, 768, {1228, 768}},  // a 1366 x 768 laptop: no longer 640 x 400
      {nullptr, 1366, 740, {1184, 740}},  // the same under a panel
      {nullptr, 1920, 1050, {1280, 800}},
      {nullptr, 2560, 1400, {1920, 1200}},
      {nullptr, 3840, 2100, {3200, 2000}},
      {nullptr, 0, 0, {1280, 800}},       // no desktop size known: the default
      {"", 1366, 768, {1228, 768}},
      {"1", 1366, 768, {640, 400}},       // the setting wins
      {"3", 1920, 1050, {1280, 800}},     // but still fits the desktop
      {"3", 0, 0, {1920, 1200}},
      {"zz", 1366, 768, {640, 400}},      // a bad setting: the default scale, fitted
  };
  for (const auto& c : cases) {
    std::string warning;
    WindowSize s = initial_window_size(c.setting, c.area_w, c.area_h, &warning);
    EXPECT_EQ(s.w, c.size.w) << (c.setting ? c.setting : "null") << " " << c.area_w;
    EXPECT_EQ(s.h, c.size.h) << (c.setting ? c.setting : "null") << " " << c.area_w;
  }
}

}  // namespace
}  // namespace stepstaff::test
