// Message windows: sized to their text, answered by a key or a click.
#include "screen/notice.h"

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

class NoticeTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    GMODE();
    reset_colors();
    Mousef = -2;
  }
  // Shows the notice and returns text rows 6 and 7 while it is up.
  std::pair<std::string, std::string> shown(const char* a, const char* b, const std::string& answer) {
    std::pair<std::string, std::string> rows;
    sim().schedule(sim().now_us() + 100000, [&] { rows = {row(5), row(6)}; });
    script("wait 200\n" + answer);
    show_notice(a, b);
    return rows;
  }
};

TEST_F(NoticeTest, ShowsBothLinesWholeAndWidensForLongOnes) {
  auto [r1, r2] = shown("can't open folder x", "No such file or directory", "key space\n");
  EXPECT_EQ(r1.substr(21, 19), "can't open folder x");
  EXPECT_EQ(r2.substr(21, 25), "No such file or directory");
  std::string long_line(70, 'n');
  auto [l1, l2] = shown(long_line.c_str(), "why", "key space\n");
  EXPECT_EQ(l1.substr(8, 70), long_line);  // moved left to keep inside the screen
  std::string too_long(90, 'w');
  auto [t1, t2] = shown(too_long.c_str(), nullptr, "key space\n");
  EXPECT_EQ(t1.substr(1, 78), std::string(76, 'w') + "~ ");
}

TEST_F(NoticeTest, AClickAnswersAndTheScreenComesBack) {
  con::gotoxy(1, 6);
  con::cputs("the score's text under the message, all across the screen and more");
  std::string before = row(5);
  ASSERT_EQ(INIT_MOUSE(), -1);
  Mousef = 1;
  shown("saved", nullptr, "click left 300 100\n");
  EXPECT_EQ(row(5), before);
  EXPECT_FALSE(con::kbhit());
  CLOSE_MOUSE();
  Mousef = -2;
}

}  // namespace
}  // namespace stepstaff::test
