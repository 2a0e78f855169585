// The f10 settings menu through the main loop: how each line steps, what a
// change brings with it, and that the switches it sets are the ones the
// editor reads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/main_loop.h"
#include "score/step_entry.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "midi/recording_state.h"
#include "score/accidentals.h"
#include "score/dialog_loop.h"
#include "tools/settings.h"

namespace stepstaff::test {
namespace {

class Settings : public DialogLoop {
 protected:
  void TearDown() override {
    SYNC = -2;
    Metro = 1;
    AUTOPLAYF = 0;
    for (auto& p : Play) p.pointer = nullptr;
    DialogLoop::TearDown();
  }
  // f10, the cursor down to line, then the keys, then ESC.
  void on_line(int line, const std::string& words) {
    run("key f10\n" + keys(repeat("down", line) + words + " esc"));
  }
};

TEST_F(Settings, DivisionStepsThroughItsSeriesBothWays) {
  struct Case {
    int from;
    const char* key;
    int to;
  } cases[] = {
      {24, "right", 48},  {48, "right", 96},  {96, "right", 192}, {192, "right", 384}, {384, "right", 480},
      {480, "right", 480}, {480, "left", 384}, {384, "left", 192}, {192, "left", 96},  {96, "left", 48},
      {48, "left", 24},   {24, "left", 24},
      // From a file, off the series.
      {100, "right", 200}, {200, "right", 400}, {400, "right", 400}, {450, "right", 450},
      {400, "left", 200},  {25, "left", 12},    {12, "left", 12},    {12, "right", 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " " + c.key);
    EXPECT_EQ(std::string(c.key) == "right" ? division_up(c.from) : division_down(c.from), c.to);
  }
  std::string up, down;
  for (int i = 0; i < 6; ++i) {
    on_line(7, "right");
    up += std::to_string(Division) + " ";
  }
  for (int i = 0; i < 6; ++i) {
    on_line(7, "left");
    down += std::to_string(Division) + " ";
  }
  EXPECT_EQ(up, "48 96 192 384 480 480 ");
  EXPECT_EQ(down, "384 192 96 48 24 24 ");
}

TEST_F(Settings, ADivisionChangeRescalesTheTemplateAndThePage) {
  struct Case {
    int onp, kont;
    int division_after;
    int32_t st;
    uint16_t gt;
    int s_window;
  } cases[] = {
      {4, 2, 48, 48, 32, -2},  // quarter, normal
      {4, 1, 48, 48, 16, -2},  // quarter, staccato
      {6, 3, 48, 24, 25, 1},   // eighth, tenuto, with the event list
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.onp);
    TearDown();
    SetUp();
    S_window = c.s_window;
    Cur.onp = int8_t(c.onp);
    Cur.st = int32_t(onty_step(c.onp));
    Cur.gt = get_gt(c.kont, Cur.st);
    on_line(7, "right");
    EXPECT_EQ(Division, c.division_after);
    EXPECT_EQ(Cur.st, c.st);
    EXPECT_EQ(Cur.gt, c.gt);
    EXPECT_EQ(Width, 48 * (c.s_window == 1 ? 384 : 576) / Step_size);
  }
}

TEST_F(Settings, ThePageIsDrawnAgainForANewScaleBarOrKey) {
  quarters(0, 16);
  cursor_at(0, 24 * 10);
  const char* lines[] = {"7 right", "6 left", "5 right"};
  for (const char* l : lines) {
    SCOPED_TRACE(l);
    on_line(l[0] - '0', l + 2);
    EXPECT_TRUE(page_is_as_drawn_afresh());
    EXPECT_GE(Tonty, Top);
    EXPECT_LT(Tonty - Top, uint32_t(Width));
  }
}

TEST_F(Settings, CodeAndRithStopAtTheirEnds) {
  struct Case {
    int line, from;
    const char* keys;
    int to;
  } cases[] = {
      {5, 1, "left", 1},   {5, 11, "right", 11}, {5, 10, "right right", 11}, {5, 2, "left left", 1},
      {6, 1, "left", 1},   {6, 7, "right", 7},   {6, 4, "right", 5},         {6, 3, "left", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " " + std::to_string(c.from) + " " + c.keys);
    TearDown();
    SetUp();
    (c.line == 5 ? Code : Rith) = c.from;
    on_line(c.line, c.keys);
    EXPECT_EQ(c.line == 5 ? Code : Rith, c.to);
  }
}

TEST_F(Settings, ATimeSignatureSetsTheBarLength) {
  const int beats[] = {6, 12, 18, 24, 9, 18, 36};
  Rith = 1;
  for (int r = 1; r <= 7; ++r) {
    SCOPED_TRACE(r);
    if (r > 1) on_line(6, "right");
    else on_line(6, "left");
    EXPECT_EQ(Rith, r);
    EXPECT_EQ(Beat, r == 1 ? 24 : beats[r - 1]);  // unchanged while Rith stays
  }
}

TEST_F(Settings, AKeyChangeRebuildsTheAccidentalAndMousePitchTables) {
  on_line(5, "right right right");  // Code 4: three sharps
  ASSERT_EQ(Code, 4);
  int16_t sh[51];
  uint8_t onk[37];
  std::memcpy(sh, Sh, sizeof sh);
  std::memcpy(onk, Onk_code, sizeof onk);
  hanon_table(4);
  onk_table(4);
  EXPECT_EQ(std::memcmp(sh, Sh, sizeof sh), 0);
  EXPECT_EQ(std::memcmp(onk, Onk_code, sizeof onk), 0);
  onk_table(1);
  EXPECT_NE(std::memcmp(onk, Onk_code, sizeof onk), 0);
}

TEST_F(Settings, UpOnLine1AndDownOnLine7Stay) {
  run("key f10\n" + keys("down up up left esc"));
  EXPECT_EQ(SYNC, 1);  // line 1 flipped
  run("key f10\n" + keys(repeat("down", 9) + "right esc"));
  EXPECT_EQ(Division, 48);  // line 7
  EXPECT_EQ(Code, 1);
}

TEST_F(Settings, KeysWithNoLineDoNothingAndBothKeysFlipASwitch) {
  run("key f10\n" + keys("left right a esc"));
  EXPECT_EQ(SYNC, -2);
  EXPECT_EQ(Metro, 1);
  EXPECT_EQ(Division, 24);
  on_line(1, "right");
  EXPECT_EQ(SYNC, 1);
  on_line(2, "left");
  EXPECT_EQ(Metro, -2);
  on_line(3, "right right left");
  EXPECT_EQ(Autoinc, -2);
  on_line(4, "left");
  EXPECT_EQ(Throu, 1);
}

TEST_F(Settings, TheMenuShowsEachValueInItsPlace) {
  Division = 480;
  Rith = 7;
  Code = 11;
  Throu = 1;
  bool looked = false;
  run_and_look("key f10\nwait 600\nkey esc\n", 500, [&] {
    looked = true;
    EXPECT_EQ(row(4).substr(55, 15), " setting menue ");
    EXPECT_EQ(row(5).substr(55, 15), "MIDI clock  OFF");
    EXPECT_EQ(row(6).substr(55, 15), "metronome    On");
    EXPECT_EQ(row(7).substr(55, 15), "auto trace   On");
    EXPECT_EQ(row(8).substr(55, 15), "MIDI throu   On");
    EXPECT_EQ(row(9).substr(55, 15), "chord        11");
    EXPECT_EQ(row(10).substr(55, 15), "beat       12/8");
    EXPECT_EQ(row(11).substr(55, 15), "division    480");
    EXPECT_EQ(platform::display().pixel(64 * 9 + 30, 8), C_menue_on);
  });
  EXPECT_TRUE(looked);
  EXPECT_TRUE(gone("setting menue"));
  EXPECT_EQ(platform::display().pixel(64 * 9 + 30, 8), C_menue_off);
}

// The window's graphic rectangle starts at (432, 64); line n lies at y 64 + 16 n.
TEST_F(Settings, MouseButtonsStepTheLineAndAClickWithNoneCloses) {
  use_mouse();
  run("key f10\nwait 300\nmouse 500 184\nwait 100\nclick left 500 184\nclick right 500 184\nclick right 500 184\n"
      "mouse 500 72\nwait 100\nclick left 500 72\nwait 300\n");
  EXPECT_EQ(Division, 96);
  EXPECT_TRUE(gone("setting menue"));
}

// What the switches do is read where it belongs: thru in step entry, auto
// trace while following playback, MIDI clock at a received Start.
TEST_F(Settings, TheSwitchesSetHereAreRead) {
  on_line(4, "right");  // thru on
  play({60});
  EXPECT_EQ(sent(), (std::vector<uint8_t>{0x90, 60, 0x50, 0x90, 60, 0x00}));

  on_line(1, "right");  // MIDI clock out: an incoming Start does not start playback
  run("midi FA\nwait 300\n");
  EXPECT_EQ(AUTOPLAYF, 0);
  on_line(1, "right");
  run("midi FA\nwait 300\nmidi FC\nwait 300\n");
  EXPECT_EQ(AUTOPLAYF, 0);
}

TEST_F(Settings, AutoTraceOffLeavesTheCursorWhilePlaying) {
  quarters(0, 32);
  cursor_at(0, 0);
  struct Case {
    const char* keys;
    bool follows;
  } cases[] = {{"", true}, {"right", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    Autoinc = 1;
    cursor_at(0, 0);
    if (*c.keys) on_line(3, c.keys);
    run("key f6\nwait 2000\nkey f6\nwait 300\n");
    EXPECT_EQ(Tonty > 0, c.follows) << Tonty;
    auto_play(0);
  }
}

}  // namespace
}  // namespace stepstaff::test
