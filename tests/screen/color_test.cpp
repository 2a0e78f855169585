#include "screen/color.h"

#include <gtest/gtest.h>

#include "platform/display.h"
#include "screen/gdriver.h"

namespace stepstaff::test {
namespace {

namespace pf = platform;

struct Named {
  const char* name;
  int16_t* global;
};

const Named kGraphics[] = {
    {"C_back", &C_back},         {"C_empty", &C_empty},           {"C_line", &C_line},
    {"C_cursol", &C_cursol},     {"C_menue_on", &C_menue_on},     {"C_menue_off", &C_menue_off},
    {"C_marker", &C_marker},     {"C_onp", &C_onp},               {"C_window", &C_window},
    {"C_window_back", &C_window_back}, {"C_window_on", &C_window_on}, {"C_window_off", &C_window_off},
    {"C_check_mark", &C_check_mark}, {"C_outline", &C_outline}};
const Named kText[] = {{"T_report", &T_report}, {"T_debugg", &T_debugg}, {"T_dialog", &T_dialog},
                       {"T_level", &T_level},   {"T_name", &T_name},     {"T_menue", &T_menue}};

class ColorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_colors();
    GMODE();
    for (int n = 0; n < 16; ++n) GPALETTE(n, 1, 1, 1);
  }
};

TEST_F(ColorTest, StartValues) {
  for (int i = 0; i < 14; ++i) EXPECT_EQ(*kGraphics[i].global, i) << kGraphics[i].name;
  const int text[] = {1, 2, 3, 4, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(*kText[i].global, text[i]) << kText[i].name;
}

TEST_F(ColorTest, SchemeOneRenumbersAndLeavesThePalette) {
  set_color(1);
  const int graphics[] = {0, 0, 5, 4, 2, 4, 2, 6, 4, 7, 2, 7, 4, 7};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(*kGraphics[i].global, graphics[i]) << kGraphics[i].name;
  const int text[] = {160, 224, 0, 0, 160, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(*kText[i].global, text[i]) << kText[i].name;
  for (int n = 0; n < 16; ++n) EXPECT_EQ(pf::display().palette[n].r, 1) << n;
}

TEST_F(ColorTest, SchemesTwoAndThreeLoadOneEntryPerGlobal) {
  struct Rgb { int r, g, b; };
  // Palette entries 0-13 belong to C_back ... C_outline in start order.
  const Rgb two[14] = {{10, 12, 15}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {15, 15, 15}, {5, 10, 15},
                       {6, 10, 15}, {0, 0, 0}, {6, 8, 12}, {10, 12, 15}, {15, 15, 15}, {10, 12, 15},
                       {4, 6, 10}, {8, 8, 8}};
  const Rgb three[14] = {{12, 12, 12}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {15, 12, 12}, {12, 12, 12},
                         {15, 15, 15}, {0, 0, 0}, {4, 4, 4}, {12, 12, 12}, {15, 15, 15}, {8, 8, 8},
                         {0, 0, 0}, {0, 0, 0}};
  for (int no : {2, 3}) {
    SetUp();
    set_color(no);
    const Rgb* want = no == 2 ? two : three;
    for (int i = 0; i < 14; ++i) {
      EXPECT_EQ(*kGraphics[i].global, i) << kGraphics[i].name;
      const auto& e = pf::display().palette[i];
      EXPECT_EQ(e.r, want[i].r) << "scheme " << no << " entry " << i;
      EXPECT_EQ(e.g, want[i].g) << "scheme " << no << " entry " << i;
      EXPECT_EQ(e.b, want[i].b) << "scheme " << no << " entry " << i;
    }
    EXPECT_EQ(pf::display().palette[14].r, 1);
    EXPECT_EQ(pf::display().palette[15].r, 1);
    EXPECT_EQ(T_report, no == 2 ? 160 : 224);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(*kText[i].global, 0) << kText[i].name;
  }
}

TEST_F(ColorTest, OtherNumbersChangeNothing) {
  for (int no : {0, 4, -1}) {
    set_color(no);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(*kGraphics[i].global, i);
    EXPECT_EQ(T_report, 1);
    EXPECT_EQ(pf::display().palette[0].r, 1);
  }
}

}  // namespace
}  // namespace stepstaff::test
