// Pictures of the track channel, program and name dialogs, the sub-command
// menu and the settings menu as they stand on screen. They go to the test's
// temporary directory; with STEPSTAFF_WRITE_DOCS=1 in the environment also
// into docs/ of the source tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "score/dialog_loop.h"
#include "score_screens.h"

namespace stepstaff::test {
namespace {

class TrackDialogScreens : public DialogLoop {
 protected:
  void SetUp() override {
    DialogLoop::SetUp();
    quarters(0, 4);
    append(0, {0xB0, 7, 100, 0});
    quarters(0, 4);
    draw_start_screen(2);
    cursor_at(0, 24);
  }
  static void save(const std::string& name) {
    ASSERT_TRUE(write_screen(::testing::TempDir() + name));
    const char* docs = std::getenv("STEPSTAFF_WRITE_DOCS");
    if (docs && std::strcmp(docs, "1") == 0) {
      ASSERT_TRUE(write_screen(std::string(STEPSTAFF_SOURCE_DIR) + "/docs/" + name));
    }
  }
};

TEST_F(TrackDialogScreens, EachDialogAndMenu) {
  struct Case {
    const char* picture;
    const char* keys;
    uint64_t look_ms;
    int col, row, h;  // the window's top-left cell and height
    int back;
    const char* title;
  } cases[] = {
      {"dialog-track-channel.png", "key grph+t\nkey down\nkey down\nkey space\nkey down\nkey right\nwait 600\nkey esc\n",
       1700, 30, 5, 18, C_window_back, " track midi"},
      {"dialog-program-list.png",
       "key f5\nkey down\nkey enter\nkey down\nkey right\nkey down\nkey left\nwait 600\nkey esc\n", 2500, 22, 5, 18,
       C_window_off, " program no "},
      {"dialog-rename.png", "key f3\nwait 200\ntype Moonlight\nwait 600\ntype \\r\n", 3300, 21, 6, 3, C_empty,
       "rename :input new_name"},
      {"menu-sub-command.png", "key f5\nkey down\nkey down\nwait 600\nkey esc\n", 1100, 25, 3, 6, C_window_off,
       " sub command "},
      {"menu-settings.png", "key f10\nkey down\nkey down\nkey down\nkey down\nkey down\nkey right\nwait 600\nkey esc\n",
       2000, 55, 5, 9, C_window_off, " setting menue "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    TearDown();
    SetUp();
    bool looked = false;
    run_and_look(c.keys, c.look_ms, [&] {
      looked = true;
      const int x = (c.col - 1) * 8, y = (c.row - 1) * 16;
      EXPECT_EQ(platform::display().pixel(x + 2, y + 20), C_window);  // the frame
      EXPECT_EQ(platform::display().pixel(x + 7, y + c.h * 16 - 7), c.back);
      EXPECT_EQ(row(c.row - 1).substr(c.col, std::strlen(c.title)), c.title);
      save(c.picture);
    });
    EXPECT_TRUE(looked);
  }
}

}  // namespace
}  // namespace stepstaff::test
