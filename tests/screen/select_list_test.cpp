// The selection list every list dialog runs on: keys, bounds, scrolling,
// the mouse, and the dialog's own keys through its callbacks.
#include "screen/select_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/pointer.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
namespace {

namespace pf = platform;
namespace con = platform::con;

const char* const kLines[] = {"one", "two", "three", "four", "five", "six", "seven", "eight"};

class SelectListTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    GMODE();
    reset_colors();
    Mousef = -2;
  }
  void TearDown() override {
    if (Mousef == 1) CLOSE_MOUSE();
    Mousef = -2;
    SimFixture::TearDown();
  }
  // A four-line list at column 25, row 3: graphic window from (192, 32),
  // line l under pixel rows 32 + 16 l onwards.
  static ListDialog four_lines() {
    ListDialog d;
    d.frame = TWINDOW(25, 3, 18, 6);
    d.back_color = C_window_off;
    d.select_color = C_window_on;
    d.title = " sub command ";
    d.labels = kLines;
    d.label_attr = T_dialog;
    d.count = 4;
    return d;
  }
  static std::string keys(const std::string& names) {
    std::string out, name;
    for (char c : names + " ") {
      if (c != ' ') {
        name += c;
      } else if (!name.empty()) {
        out += "key " + name + "\n";
        name.clear();
      }
    }
    return out;
  }
  void use_mouse() {
    ASSERT_EQ(INIT_MOUSE(), -1);
    Mousef = 1;
  }
};

struct KeyCase {
  const char* keys;
  int count, shown, start_line, top_line;
  int result;
};

TEST_F(SelectListTest, KeysMoveWithinTheBoundsAndChoose) {
  const KeyCase cases[] = {
      {"enter", 4, 0, 0, 1, -1},  // nothing highlighted: Enter cancels
      {"down enter", 4, 0, 0, 1, 0},
      {"down down esc", 4, 0, 0, 1, -1},
      {"down down down down down down enter", 4, 0, 0, 1, 3},  // stops on the last line
      {"down down up up up enter", 4, 0, 0, 1, 0},             // and on line 1
      {"up enter", 4, 0, 0, 1, -1},
      {"enter", 4, 0, 2, 1, 1},  // starts on line 2
      {"down up enter", 4, 0, 0, 0, -1},  // up may take the highlight off
      {"up up down enter", 4, 0, 3, 0, 1},
      {"down down down down down down enter", 8, 4, 0, 1, 5},  // scrolled twice
      {"down down down down down down up up up up enter", 8, 4, 0, 1, 1},
      {"down down down down down down down down down down enter", 8, 4, 0, 1, 7},
      {"down enter", 0, 0, 0, 1, -1},  // an empty list
  };
  for (const KeyCase& c : cases) {
    ListDialog d = four_lines();
    d.count = c.count;
    d.shown = c.shown;
    d.start_line = c.start_line;
    d.top_line = c.top_line;
    sim().advance_ms(1000);  // the last case's keys are let go
    script(keys(c.keys));
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(run_list(d), c.result) << c.keys << " over " << c.count;
  }
}

TEST_F(SelectListTest, ShowsTitleAndLabelsAndScrollsThem) {
  ListDialog d = four_lines();
  d.count = 8;
  d.shown = 4;
  auto look = [&] {
    std::vector<std::string> rows;
    for (int r = 2; r <= 6; ++r) rows.push_back(row(r).substr(25, 11));
    return rows;
  };
  std::vector<std::string> opened, scrolled;
  sim().schedule(sim().now_us() + 100000, [&] { opened = look(); });
  sim().schedule(sim().now_us() + 2500000, [&] { scrolled = look(); });
  script("wait 200\n" + keys("down down down down down down") + "wait 1000\nkey esc\n");
  EXPECT_EQ(run_list(d), -1);
  EXPECT_EQ(opened, (std::vector<std::string>{" sub comman", "one        ", "two        ", "three      ",
                                              "four       "}));
  EXPECT_EQ(scrolled, (std::vector<std::string>{" sub comman", "three      ", "four       ", "five       ",
                                                "six        "}));
}

TEST_F(SelectListTest, LeavesTheScreenAndTheTextColourAsTheyWere) {
  con::gotoxy(1, 5);
  con::cputs("a row of the score under the list, from its first column to beyond the list");
  con::textattr(0x41);
  std::string before = row(4);
  script(keys("down esc"));
  ListDialog d = four_lines();
  d.save_mode = 3;
  run_list(d);
  EXPECT_EQ(con::getattr(), 0x41);
  EXPECT_EQ(row(4), before);
}

TEST_F(SelectListTest, TheMouseHighlightsByHoverAndChoosesByPress) {
  use_mouse();
  struct Case {
    const char* script;
    int result;
  } cases[] = {
      {"mouse 250 70\nwait 100\nclick left 250 70\n", 1},    // line 2
      {"mouse 250 100\nwait 100\nclick right 250 100\n", 3},  // line 4
      {"click left 250 40\n", -1},                           // nothing highlighted: ESC
      {"mouse 250 70\nwait 100\nmouse 250 40\nwait 100\nclick left 250 40\n", -1},  // title row: none
      {"mouse 250 70\nwait 100\nkey enter\n", 1},
  };
  for (const Case& c : cases) {
    sim().advance_ms(1000);
    script(c.script);
    EXPECT_EQ(run_list(four_lines()), c.result) << c.script;
    EXPECT_EQ(mouse_waiting(), 0) << "the queue is emptied on leaving";
  }
}

TEST_F(SelectListTest, ThePointerIsHeldInsideWhileOpenAndFreedAfter) {
  use_mouse();
  int inside_x = -1, inside_y = -1;
  bool shown = false;
  sim().schedule(sim().now_us() + 50000, [&] {
    inside_x = pf::pointer().x();
    inside_y = pf::pointer().y();
    shown = pf::display().sprite.shown;
  });
  script("mouse 600 390\nwait 100\nkey esc\n");
  MOUSE_CURSOL(-2);
  run_list(four_lines());
  // x 192..192 + 144, y 32..32 + 96 - 17.
  EXPECT_EQ(inside_x, 336);
  EXPECT_EQ(inside_y, 111);
  EXPECT_TRUE(shown);
  script("mouse 600 390\nwait 100\n");
  sim().delay_ms(200);
  EXPECT_EQ(pf::pointer().x(), 600);
  EXPECT_EQ(pf::pointer().y(), 390);
}

TEST_F(SelectListTest, TheDialogsOwnKeysActOnTheHighlightedLine) {
  // As a channel list: right and left change the line's value, a button
  // stands for left or right, and Enter or ESC closes.
  use_mouse();
  int value[4] = {};
  ListDialog d = four_lines();
  d.on_key = [&](int key, const ListState& s) {
    if ((key != list_key::kLeft && key != list_key::kRight) || s.line == 0) return ListStep::kPass;
    value[s.entry()] += key == list_key::kRight ? 1 : -1;
    return ListStep::kStay;
  };
  d.on_press = [](int button, const ListState& s) {
    if (s.line == 0) return list_key::kEnter;
    return button == -1 ? list_key::kLeft : list_key::kRight;
  };
  script(keys("right down right right down left") +
         "mouse 250 100\nwait 100\nclick right 250 100\nclick right 250 100\nclick left 250 100\n" +
         keys("esc"));
  EXPECT_EQ(run_list(d), -1);
  EXPECT_EQ((std::vector<int>(value, value + 4)), (std::vector<int>{2, -1, 0, 1}));
}

TEST_F(SelectListTest, ADialogCanTakeEscAwayAndChooseOnItsOwnLines) {
  // As the quantize dialog: Enter chooses only on its last line.
  ListDialog d = four_lines();
  d.on_key = [](int key, const ListState& s) {
    if (key == list_key::kEsc) return ListStep::kStay;
    if (key == list_key::kEnter) return s.line == 4 ? ListStep::kChoose : ListStep::kCancel;
    return ListStep::kPass;
  };
  script(keys("esc down down down down enter"));
  EXPECT_EQ(run_list(d), 3);
  script(keys("esc down enter"));
  EXPECT_EQ(run_list(d), -1);
}

TEST_F(SelectListTest, WithEdgeHoverTheLinesAroundTheListMoveIt) {
  // As the file selector: the line below the list acts as cursor down and,
  // once scrolled, the title row as cursor up.
  use_mouse();
  ListDialog d = four_lines();
  d.count = 8;
  d.shown = 4;
  d.edge_hover = true;
  d.pointer_margin = 1;
  std::string below;
  for (int y = 114; y <= 126; y += 3) below += "mouse 250 " + std::to_string(y) + "\nwait 100\n";
  script(below + "key enter\n");
  EXPECT_EQ(run_list(d), 4);  // five downs: line 4, then scrolled by one
  sim().advance_ms(1000);
  script(below + "mouse 250 40\nwait 100\nkey enter\n");
  EXPECT_EQ(run_list(d), 3);
  sim().advance_ms(1000);
  script("mouse 250 40\nwait 100\nmouse 250 42\nwait 100\nkey enter\n");  // not scrolled: no change
  EXPECT_EQ(run_list(d), -1);
}

TEST_F(SelectListTest, MouseEventsStillQueuedWhenTheListClosesAreEmptied) {
  use_mouse();
  ListDialog d = four_lines();
  d.on_key = [](int key, const ListState&) {
    // The pointer moves on while Enter is taken.
    pf::pointer().host_move(260, 70);
    pf::pointer().host_move(270, 90);
    return key == list_key::kEnter ? ListStep::kChoose : ListStep::kPass;
  };
  script("key enter\n");
  EXPECT_EQ(run_list(d), -1);
  EXPECT_EQ(mouse_waiting(), 0);
}

}  // namespace
}  // namespace stepstaff::test
