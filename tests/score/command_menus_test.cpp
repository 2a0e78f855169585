// The GRPH and CTRL menus through the main loop: shown while the shift key is
// held, drawn from the key tables, gone (with the score put back) when a
// listed letter runs or the shift key is let go.
#include "editor/command_menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "editor/key_tables.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace stepstaff::test {
namespace {

// The menu window: text column 20, row 7; its lines from column 21 of
// screen row 7 (index 6) on.
constexpr int kCol = 20, kRow = 6;
constexpr int kX = 152, kY = 96, kW = 216, kH = 272;  // its graphic rectangle

class CommandMenus : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    set_color(2);
    start_ = 0;
    quarters(0, 8);
    cursor_at(0, 0);
  }
  // Runs loop passes until virtual time reaches ms from the first call.
  void until(uint64_t ms) {
    if (start_ == 0) {
      start_ = sim().now_us() + 1;
      sim().schedule(start_ + 600'000'000, [] {});
    }
    while (sim().now_us() < start_ + ms * 1000) loop_pass();
  }
  std::string line(int i) const { return row(kRow + i).substr(kCol, 25); }
  static std::string name(const menue& m) { return (m.name + std::string(25, ' ')).substr(0, 25); }
  std::vector<std::string> text() const {
    std::vector<std::string> t;
    for (int r = 0; r < 25; ++r) t.push_back(row(r));
    return t;
  }
  // The graphics under the menu window.
  static std::vector<uint8_t> under_menu() {
    std::vector<uint8_t> p;
    for (int y = kY; y <= kY + kH; ++y)
      for (int x = kX; x <= kX + kW; ++x) p.push_back(platform::display().pixel(x, y));
    return p;
  }
  uint64_t start_ = 0;
};

TEST_F(CommandMenus, TheMenusAreTheTablesLinesInOrder) {
  EXPECT_STREQ(Graph_menue[0].name, "     Graph command");
  EXPECT_STREQ(Ctrl_menue[0].name, "   Control code write");
  for (int i = 0; i < kMenuLines; ++i) {
    EXPECT_STREQ(Graph_menue[i].name, menu_lines(Grph_keys)[i].name);
    EXPECT_EQ(Graph_menue[i].key, menu_lines(Grph_keys)[i].key);
    EXPECT_STREQ(Ctrl_menue[i].name, menu_lines(Ctrl_keys)[i].name);
    EXPECT_EQ(Ctrl_menue[i].key, menu_lines(Ctrl_keys)[i].key);
  }
  const char* ctrl[] = {"P:Program change", "B:pitch Bender", "L:channeL pressure", "D:modulation Depth",
                        "H:breath control", "F:Foot control", "O:portamento time", "V:main Volume",
                        "W:control sW",     "T:Tempo",        "E:Exclusive",        "X:teXt",
                        "R:Repeat",         "S:repeat Start", "Z:undo",             "Y:redo"};
  for (int i = 0; i < 16; ++i) EXPECT_STREQ(Ctrl_menue[i + 1].name, ctrl[i]);
  const char* grph[] = {"S:set Start_marker", "E:set End_marker",      "C:Copy marker_area",
                        "U:octave_Up marker_area", "D:octave_Down marker_area", "L:Level_change",
                        "DEL:delete maker_area",   "O:set shift_key",  "J:phrase Jump",
                        "W:save QY10 sequence data", " :Drum part menue", "Q:Quit"};
  for (int i = 0; i < 12; ++i) EXPECT_STREQ(Graph_menue[i + 1].name, grph[i]);
  for (int i : {13, 14, 15, 16}) {
    EXPECT_STREQ(Graph_menue[i].name, "");
    EXPECT_EQ(Graph_menue[i].key, 0);
  }
}

struct MenuCase {
  const char* shift;
  const std::array<menue, kMenuLines>* lines;
};

TEST_F(CommandMenus, HoldingTheShiftKeyShowsItsMenuAtOnceAndLettingGoPutsTheScoreBack) {
  for (MenuCase c : {MenuCase{"grph", &Graph_menue}, MenuCase{"ctrl", &Ctrl_menue}}) {
    SCOPED_TRACE(c.shift);
    TearDown();
    SetUp();
    const std::vector<uint8_t> page = plane();
    const std::vector<std::string> words = text();
    script(std::string("down ") + c.shift + "\nwait 1000\nup " + c.shift + "\n");
    until(200);
    for (int i = 0; i < kMenuLines; ++i) EXPECT_EQ(line(i), name((*c.lines)[i])) << "line " << i;
    EXPECT_TRUE(menu_shown());
    // Frame and title band in the window colour, the rest the menu's
    // background.
    EXPECT_EQ(platform::display().pixel(kX, kY + 100), C_window);
    EXPECT_EQ(platform::display().pixel(kX + kW, kY + 100), C_window);
    EXPECT_EQ(platform::display().pixel(kX + 100, kY + kH), C_window);
    EXPECT_EQ(platform::display().pixel(kX + 100, kY + 10), C_window);
    EXPECT_EQ(platform::display().pixel(kX + 7, kY + 100), C_window_back);
    EXPECT_EQ(platform::display().pixel(kX + kW - 7, kY + kH - 7), C_window_back);
    EXPECT_EQ(platform::display().pixel(kX - 1, kY + 100), page[(kY + 100) * 640 + kX - 1]);
    until(1500);
    EXPECT_FALSE(menu_shown());
    EXPECT_EQ(plane(), page);
    EXPECT_EQ(text(), words);
    EXPECT_EQ(Loop.dispatches, 0u);
  }
}

TEST_F(CommandMenus, AListedLetterClosesTheMenuAndRunsItsCommand) {
  bool menu_over_prompt = true, prompt = false;
  script("key ctrl+v\nwait 200\ntype 64\\r\nwait 300\ntype \\r\n");
  sim().schedule(sim().now_us() + 300'000, [&] {
    prompt = row(6).find("value=") != std::string::npos;
    menu_over_prompt = row(11).find("modulation Depth") != std::string::npos;
  });
  until(3000);
  EXPECT_TRUE(prompt);
  EXPECT_FALSE(menu_over_prompt);
  EXPECT_FALSE(menu_shown());
  EXPECT_EQ(track_bytes(0)[0], 0xB0);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(CommandMenus, AfterACommandTheMenuComesBackWhileTheShiftKeyIsHeld) {
  const Bytes song = track_bytes(0);
  // S puts a repeat start in, and a second S takes it out again.
  script("down ctrl\nwait 300\nkey s\nwait 500\nkey s\nwait 500\nup ctrl\n");
  until(450);
  EXPECT_EQ(Loop.dispatches, 1u);
  EXPECT_TRUE(menu_shown());
  EXPECT_EQ(line(13), name(Ctrl_menue[13]));
  EXPECT_EQ(track_bytes(0).size(), song.size() + 4);
  until(1300);
  EXPECT_EQ(Loop.dispatches, 2u);
  EXPECT_TRUE(menu_shown());
  until(2500);
  EXPECT_FALSE(menu_shown());
  EXPECT_EQ(track_bytes(0), song);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(CommandMenus, AMenuGoesWhenAnotherShiftKeyJoinsOrTakesOver) {
  struct Case {
    const char* keys;
  } cases[] = {
      {"down ctrl\nwait 300\ndown shift\nwait 300\nup ctrl\nup shift\n"},
      {"down ctrl\nwait 300\ndown shift\nwait 300\nup shift\nwait 300\nup ctrl\n"},
      {"down grph\nwait 300\ndown ctrl\nwait 300\nup grph\nwait 300\nup ctrl\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    const std::vector<uint8_t> page = under_menu();
    script(c.keys);
    until(2500);
    EXPECT_FALSE(menu_shown());
    EXPECT_EQ(under_menu(), page);
    for (int r = 6; r < 24; ++r) EXPECT_EQ(row(r).find_first_not_of(' '), std::string::npos) << r;
  }
}

TEST_F(CommandMenus, GrphSwitchedToCtrlShowsTheControlMenu) {
  script("down grph\nwait 300\ndown ctrl\nwait 50\nup grph\nwait 500\nup ctrl\n");
  until(700);
  EXPECT_TRUE(menu_shown());
  EXPECT_EQ(line(0), name(Ctrl_menue[0]));
  until(1500);
  EXPECT_FALSE(menu_shown());
}

class MenusWithMidi : public CommandMenus {
 protected:
  void SetUp() override {
    CommandMenus::SetUp();
    connect_board();
  }
  void TearDown() override {
    if (AUTOPLAYF != 0) end_play();
    AUTOPLAYF = 0;
    platform::machine().timer().set_handler(nullptr);
    CommandMenus::TearDown();
  }
};

TEST_F(MenusWithMidi, ANoteEnteredWhileTheMenuIsUpStaysOnTheStaffWhenItGoes) {
  cursor_at(0, 0);
  script("down ctrl\nwait 300\nmidi 90 48 40\nwait 100\nmidi 80 48 00\nwait 500\nup ctrl\n");
  until(600);
  EXPECT_TRUE(menu_shown());
  until(1500);
  EXPECT_FALSE(menu_shown());
  EXPECT_EQ(track_bytes(0)[0], 0x48);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(MenusWithMidi, PlaybackFollowedAfterTheMenuGoesLeavesNoOldStaffBehind) {
  quarters(0, 80);
  cursor_at(0, 0);
  auto_play(1);
  script("wait 200\ndown ctrl\nwait 6000\nup ctrl\nwait 400\n");
  until(3000);
  EXPECT_TRUE(menu_shown());
  until(6600);
  EXPECT_FALSE(menu_shown());
  EXPECT_GT(Top, 0u);  // the cursor caught up with playback
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

}  // namespace
}  // namespace stepstaff::test
