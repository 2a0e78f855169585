// The number prompt: its window, the value and the step, and what it leaves
// behind.
#include "score/value_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
namespace {

namespace con = platform::con;

class ValuePromptTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    GMODE();
    reset_colors();
    Mousef = -2;
  }
  // Row 6 and 7 of the screen, where the window at row 6 writes, from its
  // column 2.
  std::string title() { return row(5).substr(21, 30); }
  std::string second() { return row(6).substr(21, 30); }
  static constexpr TWINDOW kFrame{21, 6, 32, 3};
};

TEST_F(ValuePromptTest, ReadsTheValueThenTheStep) {
  struct Case {
    const char* value_keys;
    int digits, value;
    const char* step_keys;
    bool step_ok;
    uint32_t step;
    const char* shown;  // the second row after both
  } cases[] = {
      {"12\\r", 2, 12, "\\r", true, 0, "value=12          step=0      "},
      {"127\\r", 3, 127, "300\\r", true, 300, "value=127         step=300    "},
      {"5\\r", 1, 5, "44\\e", true, 0, "value=5           step=44     "},  // ESC: step 0
      {"\\e", 0, 0, "\\r", true, 0, "value=            step=0      "},
      {"70000\\r", -1, 0, "\\r", true, 0, "value=70000       step=0      "},
      {"1\\r", 1, 1, "9999999999\\r", false, 0, "value=1           step=9999999"},
      {"2\\r", 1, 2, "268435455\\r", true, 268435455, "value=2           step=2684354"},
      // Four 7-bit groups hold no more.
      {"3\\r", 1, 3, "268435456\\r", false, 0, "value=3           step=2684354"},
  };
  for (const Case& c : cases) {
    sim().advance_ms(1000);
    script(std::string("type ") + c.value_keys + "\nwait 300\ntype " + c.step_keys + "\n");
    std::string t, shown;
    int16_t value = -1;
    uint32_t step = 12345;
    int digits;
    bool ok;
    {
      ValuePrompt p(kFrame, C_empty, 3, "main volume", T_dialog);
      digits = p.ask_int(2, 2, "value=", &value);
      ok = p.ask_step(20, &step);
      t = title();
      shown = second();
    }
    SCOPED_TRACE(std::string(c.value_keys) + " " + c.step_keys);
    EXPECT_EQ(t, "main volume                   ");
    EXPECT_EQ(digits, c.digits);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(ok, c.step_ok);
    if (c.step_ok) {
      EXPECT_EQ(step, c.step);
    }
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(ValuePromptTest, TheStepCursorSitsOnItsZero) {
  int x = 0, y = 0;
  bool shown = false;
  sim().schedule(sim().now_us() + 100000, [&] {
    con::TextInfo ti = con::info();
    x = ti.left + ti.cur_x - 1;
    y = ti.top + ti.cur_y - 1;
    shown = con::cursor_shown();
  });
  script("wait 200\ntype \\r\n");
  ValuePrompt p(kFrame, C_empty, 3, "Tempo", T_dialog);
  uint32_t step;
  p.ask_step(20, &step);
  EXPECT_EQ(x, 21 + 19 + 5);  // window column 25 of the window at column 21
  EXPECT_EQ(y, 7);
  EXPECT_TRUE(shown);
}

TEST_F(ValuePromptTest, ClosingPutsBackTheScreenTheColourTheCursorAndEmptiesTheMouse) {
  con::gotoxy(1, 7);
  con::cputs("the staff's text row under the prompt, all the way across the screen");
  std::string before = row(6);
  con::textattr(0x41);
  con::cursor_visible(false);
  ASSERT_EQ(INIT_MOUSE(), -1);
  Mousef = 1;
  script("mouse 300 100\nwait 50\nclick left 300 110\nwait 100\ntype 7\\r\n");
  {
    ValuePrompt p(kFrame, C_empty, 3, "program change", T_dialog);
    int16_t v;
    EXPECT_EQ(p.ask_int(2, 2, "value=", &v), 1);
    EXPECT_GT(mouse_waiting(), 0);
  }
  EXPECT_EQ(row(6), before);
  EXPECT_EQ(con::getattr(), 0x41);
  EXPECT_FALSE(con::cursor_shown());
  EXPECT_EQ(mouse_waiting(), 0);
  CLOSE_MOUSE();
  Mousef = -2;
}

}  // namespace
}  // namespace stepstaff::test
