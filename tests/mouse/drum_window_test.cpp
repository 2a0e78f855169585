// The drum part window: where it opens, the names it shows, the highlight
// following the staff step, and what the screen is after it closes.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_fixture.h"
#include "editor/key_tables.h"
#include "mouse/drum_window.h"
#include "mouse/instrument_names.h"
#include "platform/keyboard.h"
#include "score/note_palette.h"

namespace stepstaff::test {
namespace {

class DrumWindow : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    reset_instrument_names();
    reset_drum_window();
  }
  void TearDown() override {
    reset_drum_window();
    EditorTest::TearDown();
  }
  // The 16 name cells of window line k.
  std::string line_text(int k) const { return row(Dwd.y_base + k - 1).substr(45, 16); }
  static std::string padded(const char* name) {
    std::string s = name;
    s.resize(16, ' ');
    return s;
  }
  // The colour of the bar behind window line k, inside the frame.
  static uint8_t bar_pixel(int k) {
    return platform::display().pixel(Dwd.wd.x_base + 40, Dwd.wd.y_base + k * 16 + 8);
  }
};

TEST_F(DrumWindow, OpensLowForTheFirstTrackOfAPageElseHigh) {
  struct Case {
    int ch;
    int row;
  };
  for (Case c : {Case{0, 17}, Case{1, 2}, Case{2, 2}, Case{3, 17}, Case{5, 2}, Case{15, 17}}) {
    cursor_at(c.ch, 0);
    drum_menue();
    EXPECT_EQ(Drum_part, 1);
    EXPECT_EQ(Dwd.y_base, c.row) << "track " << c.ch;
    EXPECT_EQ(Dwd.x_base, 45);
    drum_menue();
    EXPECT_EQ(Drum_part, -2);
  }
}

TEST_F(DrumWindow, ShowsSixNamesFromTopDown) {
  drum_menue();
  const char* expected[] = {"Tom Mid", "Tom Low", "SD2", "SD1", "BD2", "BD1"};  // names 5 to 0
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(line_text(k), padded(expected[k - 1])) << k;
}

TEST_F(DrumWindow, HoveringDownFromStepTenScrollsAtTheBottomLine) {
  top = 10;
  drum_menue();
  struct Step {
    int number, top, line;
  };
  const Step steps[] = {{10, 10, 1}, {9, 10, 2}, {8, 10, 3}, {7, 10, 4}, {6, 10, 5},
                        {5, 10, 6},  {4, 9, 6},  {3, 8, 6},  {2, 7, 6}};
  for (Step s : steps) {
    drum_select(s.number);
    EXPECT_EQ(top, s.top) << "step " << s.number;
    EXPECT_EQ(Dwd.select_number, s.line) << "step " << s.number;
    EXPECT_EQ(bar_pixel(s.line), C_window_on) << "step " << s.number;
    EXPECT_EQ(line_text(s.line), padded(Drum_name[s.number])) << "step " << s.number;
  }
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(bar_pixel(k), C_window_back) << k;
  drum_select(30);
  EXPECT_EQ(top, 30);
  EXPECT_EQ(Dwd.select_number, 1);
}

TEST_F(DrumWindow, StepsOutsideTheListStayInside) {
  drum_menue();
  drum_select(500);
  EXPECT_EQ(top, kDrumNames - 1);
  drum_select(-3);
  EXPECT_EQ(top, 5);
  EXPECT_EQ(Dwd.select_number, 6);
}

TEST_F(DrumWindow, ClosedItIgnoresTheHover) {
  drum_select(20);
  EXPECT_EQ(top, 5);
  EXPECT_EQ(Dwd.sw, 0);
}

TEST_F(DrumWindow, APageRedrawDrawsItAgainWithItsHighlight) {
  quarters(2, 8);
  drum_menue();
  drum_select(3);
  page_list(Top, Disp_ch);
  EXPECT_EQ(platform::display().pixel(Dwd.wd.x_base + 1, Dwd.wd.y_base + 40), C_window);
  EXPECT_EQ(bar_pixel(3), C_window_on);
  EXPECT_EQ(bar_pixel(1), C_window_back);
  EXPECT_EQ(line_text(3), padded(Drum_name[3]));
}

TEST_F(DrumWindow, ClosingLeavesThePageAsDrawnAfresh) {
  quarters(0, 8);
  quarters(2, 8);
  for (int ch : {0, 1}) {
    cursor_at(ch, 0);
    drum_menue();
    page_list(Top, Disp_ch);  // redrawn while open
    drum_menue();
    EXPECT_TRUE(page_is_as_drawn_afresh()) << "track " << ch;
    EXPECT_EQ(row(Dwd.y_base).substr(45, 16), std::string(16, ' '));
  }
}

TEST_F(DrumWindow, ClosingShowsTheNoteValueChosenWhileItWasOpen) {
  make_onpcursol();
  cursor_at(0, 0);
  selectarea();
  reset_palette();
  onp_select(&Cur);
  const int chosen = Cur.onp;
  const std::vector<uint8_t> before = plane();
  drum_menue();
  edit_onty(0);  // the whole note's box lies under the low window's edge
  drum_menue();
  edit_onty(chosen);
  const std::vector<uint8_t> after = plane();
  for (size_t i = 0; i < after.size(); ++i)
    ASSERT_EQ(after[i], before[i]) << "pixel (" << i % platform::kScreenWidth << ", " << i / platform::kScreenWidth << ")";
}

TEST_F(DrumWindow, ClosingShowsTheReadOutsItCovered) {
  Cur.level = 77;
  cursor_at(0, 0);
  drum_menue();
  drum_menue();
  EXPECT_EQ(row(24).substr(51, 3), " 77");
  cursor_at(1, 0);
  drum_menue();
  drum_menue();
  EXPECT_EQ(row(1).substr(59, 6), "Trk  2");
}

TEST_F(DrumWindow, TheGraphMenuListsTheDumpAndTheDrumWindowBeforeQuit) {
  auto lines = menu_lines(Grph_keys);
  int q = 0;
  for (int i = 0; i < kMenuLines; ++i)
    if (lines[i].key == platform::scan::kQ) q = i;
  ASSERT_GE(q, 3);
  EXPECT_STREQ(lines[q - 2].name, "W:save QY10 sequence data");
  EXPECT_EQ(lines[q - 2].key, platform::scan::kW);
  EXPECT_STREQ(lines[q - 1].name, " :Drum part menue");
  EXPECT_EQ(lines[q - 1].key, 0x0B);
  ASSERT_NE(find_key(Grph_keys, 0x0B), nullptr);
  find_key(Grph_keys, 0x0B)->run(0x0B);
  EXPECT_EQ(Drum_part, 1);
}

}  // namespace
}  // namespace stepstaff::test
