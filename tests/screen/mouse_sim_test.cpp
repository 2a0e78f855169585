// The mouse driver fed by scripted pointer input on the simulated machine.
#include <gtest/gtest.h>

#include <vector>

#include "platform/display.h"
#include "platform/pointer.h"
#include "screen/mouse_driver.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
namespace {

namespace pf = platform;
using Events = std::vector<std::vector<int>>;

class MouseSimTest : public SimFixture {
 protected:
  void SetUp() override {
    SimFixture::SetUp();
    ASSERT_EQ(INIT_MOUSE(), -1);
  }
  void TearDown() override {
    CLOSE_MOUSE();
    SimFixture::TearDown();
  }
  static Events take_all() {
    Events out;
    for (const MouseEvent* e = MOUSE_IN(); e->code != 0; e = MOUSE_IN()) out.push_back({e->code, e->x, e->y});
    return out;
  }
};

TEST_F(MouseSimTest, ScriptedClicksArriveInOrder) {
  script("mouse 10 20\nclick left 30 40\npress right\nwait 10\nrelease right\n");
  sim().delay_ms(1000);
  using namespace mouse_code;
  EXPECT_EQ(take_all(), (Events{{kMoved, 10, 20},
                                {kMoved, 30, 40},
                                {kLeftPressed, 30, 40},
                                {kLeftReleased, 30, 40},
                                {kRightPressed, 30, 40},
                                {kRightReleased, 30, 40}}));
}

TEST_F(MouseSimTest, TheQueueKeeps199EventsWhileNobodyTakesThem) {
  std::string lines;
  for (int i = 1; i <= 300; ++i) lines += "mouse " + std::to_string(i) + " 5\n";
  script(lines);
  sim().delay_ms(1000);
  Events got = take_all();
  ASSERT_EQ(got.size(), 199u);
  EXPECT_EQ(got.front()[1], 1);
  EXPECT_EQ(got.back()[1], 199);
}

TEST_F(MouseSimTest, ConfinementKeepsScriptedMovesInsideAndWarpsMoveTheCursor) {
  MOUSE_AREA(100, 50, 300, 150);
  MOUSE_XY(200, 100);
  script("mouse 5 5\nwait 10\nmouse 600 390\nwait 10\nmouse 200 100\n");
  sim().delay_ms(1000);
  using namespace mouse_code;
  EXPECT_EQ(take_all(), (Events{{kMoved, 100, 50}, {kMoved, 300, 150}, {kMoved, 200, 100}}));
  MOUSE_XY(250, 120);
  EXPECT_EQ(MOUSE_POSX(), 250);
  EXPECT_EQ(pf::display().sprite.y, 120);
  MOUSE_XY(0, 399);
  EXPECT_EQ(MOUSE_POSX(), 100);
  EXPECT_EQ(pf::display().sprite.y, 150);
  MOUSE_AREA(0, 0, 639, 399);  // lifted, as dialogs do when they close
  script("mouse 639 399\n");
  sim().delay_ms(100);
  EXPECT_EQ(take_all(), (Events{{kMoved, 639, 399}}));
}

}  // namespace
}  // namespace stepstaff::test
