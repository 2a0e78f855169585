// The f5 menu: which line's dialog runs, and what closes it without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "score/dialog_loop.h"
#include "score/status_line.h"

namespace stepstaff::test {
namespace {

using SubCommand = DialogLoop;

// What stands on screen 1.5 s after the keys: the program list's title, the
// track list's, or neither, and the menu's own.
struct Shown {
  bool programs = false, tracks = false, menu = false;
};

struct MenuCase {
  const char* name;
  const char* keys;  // after f5
  bool programs, tracks;
};

TEST_F(SubCommand, EnterRunsTheHighlightedLineAndNothingElseDoes) {
  const MenuCase cases[] = {
      {"line 1", "down enter", true, false},
      {"line 2", "down down enter", false, true},
      {"ESC with line 2", "down down esc", false, false},
      {"Enter with none", "enter", false, false},
      {"down on line 4 stays", "down down down down down down up up up enter", true, false},
      {"up on line 1 stays", "down up up down enter", false, true},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Shown s;
    const std::string k = keys(c.keys);
    const uint64_t look = 300 * (1 + uint64_t(std::count(k.begin(), k.end(), '\n'))) + 300;
    run_and_look("key f5\n" + k + "wait 600\nkey esc\n", look, [&] {
      s.programs = !gone("program no");
      s.tracks = !gone("track midi");
      s.menu = !gone("sub command");
    });
    EXPECT_EQ(s.programs, c.programs);
    EXPECT_EQ(s.tracks, c.tracks);
    // The chosen dialog opens over the menu, which is still there beneath.
    EXPECT_EQ(s.menu, c.programs || c.tracks);
    EXPECT_TRUE(gone("sub command"));
    EXPECT_TRUE(gone("program change"));
  }
}

TEST_F(SubCommand, TheMenuShowsItsLinesAndLightsF5) {
  bool looked = false;
  run_and_look("key f5\nwait 600\nkey esc\n", 500, [&] {
    looked = true;
    EXPECT_EQ(row(2).substr(25, 13), " sub command ");
    EXPECT_EQ(row(3).substr(25, 14), "program change");
    EXPECT_EQ(row(4).substr(25, 16), "transfer channel");
    EXPECT_EQ(row(5).substr(25, 12), "instruments ");
    EXPECT_EQ(row(6).substr(25, 9), "quantize ");
    EXPECT_EQ(platform::display().pixel(64 * 4 + 30, 8), C_menue_on);
  });
  EXPECT_TRUE(looked);
  EXPECT_EQ(platform::display().pixel(64 * 4 + 30, 8), C_menue_off);
}

// The menu's graphic window starts at y 32; line n lies at y 32 + 16 n.
TEST_F(SubCommand, AClickOnTheTitleRowClosesAndOnALineRunsIt) {
  struct Case {
    const char* lines;
    bool tracks;
  } cases[] = {
      {"mouse 250 72\nwait 100\nmouse 250 40\nwait 100\nclick left 250 40\n", false},
      {"mouse 250 72\nwait 100\nclick left 250 72\nwait 300\nkey esc\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    TearDown();
    SetUp();
    use_mouse();
    TCH[0] = 3;
    bool tracks = false;
    run_and_look(std::string("key f5\nwait 300\n") + c.lines, 1100, [&] { tracks = !gone("track midi"); });
    EXPECT_EQ(tracks, c.tracks);
    EXPECT_TRUE(gone("sub command"));
  }
}

}  // namespace
}  // namespace stepstaff::test
