// The menus and control dialogs as they stand on screen: window places and
// colours, and pictures of each. The pictures go to the test's temporary
// directory; with STEPSTAFF_WRITE_DOCS=1 in the environment also into docs/
// of the source tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "editor/editor_fixture.h"
#include "score_screens.h"

namespace stepstaff::test {
namespace {

uint8_t pixel(int x, int y) { return platform::display().pixel(x, y); }

class DialogScreens : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    quarters(0, 4);
    append(0, {0xB0, 7, 100, 0});
    quarters(0, 4);
    draw_start_screen(2);
    cursor_at(0, 24);
  }
  // Runs the loop while the script plays; look runs at ms after the start.
  void run(const std::string& keys, uint64_t ms, std::function<void()> look) {
    const uint64_t t0 = sim().now_us();
    script(keys);
    sim().schedule(t0 + ms * 1000, std::move(look));
    sim().schedule(t0 + 600'000'000, [] {});
    while (sim().pending_events() > 1) loop_pass();
  }
  static void save(const std::string& name) {
    ASSERT_TRUE(write_screen(::testing::TempDir() + name));
    const char* docs = std::getenv("STEPSTAFF_WRITE_DOCS");
    if (docs && std::strcmp(docs, "1") == 0) {
      ASSERT_TRUE(write_screen(std::string(STEPSTAFF_SOURCE_DIR) + "/docs/" + name));
    }
  }
  // A text window's graphic rectangle: frame and title band in the window
  // colour, its bottom corners inside the frame in back.
  static void expect_window(int col, int row, int w, int h, int back) {
    const int x = (col - 1) * 8, y = (row - 1) * 16, xw = w * 8, yw = h * 16;
    EXPECT_EQ(pixel(x, y + yw / 2), C_window);
    EXPECT_EQ(pixel(x + xw, y + yw / 2), C_window);
    EXPECT_EQ(pixel(x + xw / 2, y + yw), C_window);
    EXPECT_EQ(pixel(x + xw / 2, y + 8), C_window);  // title band
    EXPECT_EQ(pixel(x + 7, y + yw - 7), back);
    EXPECT_EQ(pixel(x + xw - 7, y + yw - 7), back);
  }
};

TEST_F(DialogScreens, MenusAndValueDialogs) {
  struct Case {
    const char* picture;
    const char* keys;
    uint64_t look_ms;
    int col, row, w, h;
    int text_row;  // screen row (0-based) of the window's title
    const char* title;
  } cases[] = {
      {"menu-grph.png", "down grph\nwait 600\nup grph\n", 300, 20, 7, 27, 17, 6, "     Graph command"},
      {"menu-ctrl.png", "down ctrl\nwait 600\nup ctrl\n", 300, 20, 7, 27, 17, 6,
       "   Control code write"},
      {"dialog-program-change.png", "key ctrl+p\nwait 200\ntype 12\\r\ntype 24\nwait 600\ntype \\r\n", 1500,
       21, 6, 32, 3, 5, "program change"},
      {"dialog-pitch-bend.png", "key ctrl+b\nwait 200\ntype 8192\nwait 600\ntype \\r\\r\n", 1800, 21, 6, 32, 3,
       5, "pitch bender"},
      {"dialog-tempo.png", "key ctrl+t\nwait 200\ntype 96\\r\nwait 600\ntype \\r\n", 1300, 21, 6, 32, 3,
       5, "Tempo"},
      {"dialog-exclusive.png", "key ctrl+e\nwait 200\ntype 43107f\\r\nwait 600\ntype \\r\n", 2400, 6, 6, 60,
       3, 5, "Exclusive  with HEX input "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    TearDown();
    SetUp();
    bool looked = false;
    run(c.keys, c.look_ms, [&] {
      looked = true;
      const bool menu = c.col == 20;
      expect_window(c.col, c.row, c.w, c.h, menu ? C_window_back : C_empty);
      EXPECT_EQ(row(c.text_row).substr(c.col, std::strlen(c.title)), c.title);
      save(c.picture);
    });
    EXPECT_TRUE(looked);
  }
}

TEST_F(DialogScreens, ListDialogs) {
  struct Case {
    const char* picture;
    const char* keys;
    uint64_t look_ms;
    int col, row, w, h;
    int highlighted;  // line
    const char* title;
    const char* line2;  // the text of line 2
  } cases[] = {
      {"dialog-ctrl-sw.png", "key ctrl+w\nwait 200\nkey down\nkey down\nwait 600\nkey enter\n", 1200, 21, 4,
       16, 15, 2, "Ctrl Sw write", "Panpot     L"},
      {"dialog-text-type.png", "key ctrl+x\nwait 200\nkey down\nkey down\nwait 600\nkey esc\n", 1200, 21, 4,
       20, 9, 3, "Text type", "2:Author"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    TearDown();
    SetUp();
    bool looked = false;
    run(c.keys, c.look_ms, [&] {
      looked = true;
      expect_window(c.col, c.row, c.w, c.h, C_window_off);
      const int x = (c.col - 1) * 8, y = (c.row - 1) * 16;
      // The highlight bar of the line, inside the side frames.
      EXPECT_EQ(pixel(x + 20, y + c.highlighted * 16 + 8), C_window_on);
      EXPECT_EQ(pixel(x + 20, y + (c.highlighted + 1) * 16 + 8), C_window_off);
      EXPECT_EQ(row(c.row - 1).substr(c.col, std::strlen(c.title)), c.title);
      EXPECT_EQ(row(c.row + 1).substr(c.col, std::strlen(c.line2)), c.line2);
      save(c.picture);
    });
    EXPECT_TRUE(looked);
  }
}

TEST_F(DialogScreens, TheTextEntryStandsBelowItsTypeList) {
  bool looked = false;
  run("key ctrl+x\nwait 200\nkey down\nkey enter\ntype lyric\nwait 600\ntype \\r\\r\n", 2500, [&] {
    looked = true;
    expect_window(21, 4, 20, 9, C_window_off);
    expect_window(21, 14, 32, 3, C_empty);
    EXPECT_EQ(row(13).substr(21, 4), "Text");
    EXPECT_EQ(row(14).substr(21, 5), "lyric");
    EXPECT_EQ(row(5).substr(21, 8), "2:Author");
    save("dialog-text-entry.png");
  });
  EXPECT_TRUE(looked);
  EXPECT_EQ(track_bytes(0).size(), 8u * 4 + 4 + 3 + 5 + 4);
}

}  // namespace
}  // namespace stepstaff::test
