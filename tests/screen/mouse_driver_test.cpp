#include "screen/mouse_driver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/display.h"
#include "platform/pointer.h"

namespace stepstaff::test {
namespace {

namespace pf = platform;

class MouseDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::pointer().set_present(true);
    pf::pointer().host_move(0, 0);
    ASSERT_EQ(INIT_MOUSE(), -1);
  }
  void TearDown() override { CLOSE_MOUSE(); }
  static std::vector<std::vector<int>> take_all() {
    std::vector<std::vector<int>> out;
    for (const MouseEvent* e = MOUSE_IN(); e->code != 0; e = MOUSE_IN()) out.push_back({e->code, e->x, e->y});
    return out;
  }
};

TEST_F(MouseDriverTest, EventsComeOutInArrivalOrder) {
  auto& p = pf::pointer();
  p.host_move(10, 20);
  p.host_button(true, true);
  p.host_button(true, false);
  p.host_move(11, 21);
  p.host_button(false, true);
  p.host_button(false, false);
  using namespace mouse_code;
  EXPECT_EQ(take_all(), (std::vector<std::vector<int>>{{kMoved, 10, 20},
                                                       {kLeftPressed, 10, 20},
                                                       {kLeftReleased, 10, 20},
                                                       {kMoved, 11, 21},
                                                       {kRightPressed, 11, 21},
                                                       {kRightReleased, 11, 21}}));
  EXPECT_EQ(MOUSE_IN()->code, kNone);
  EXPECT_EQ(MOUSE_IN()->code, kNone);
}

TEST_F(MouseDriverTest, AtMost199EventsWaitAndLaterOnesAreDropped) {
  for (int i = 1; i <= 250; ++i) pf::pointer().host_move(i, 0);
  EXPECT_EQ(mouse_waiting(), kMouseQueueRecords - 1);
  const MouseEvent* e = MOUSE_IN();
  EXPECT_EQ(e->x, 1);
  pf::pointer().host_move(300, 0);  // room again for one
  auto rest = take_all();
  ASSERT_EQ(rest.size(), 199u);
  EXPECT_EQ(rest[0][1], 2);
  EXPECT_EQ(rest[197][1], 199);
  EXPECT_EQ(rest[198][1], 300);
}

TEST_F(MouseDriverTest, ModeMaskSelectsTheEventsReported) {
  MOUSE_MODE(0x0B);  // moved, left press, right press
  auto& p = pf::pointer();
  p.host_move(5, 5);
  p.host_button(true, true);
  p.host_button(true, false);
  p.host_button(false, true);
  p.host_button(false, false);
  using namespace mouse_code;
  EXPECT_EQ(take_all(), (std::vector<std::vector<int>>{{kMoved, 5, 5}, {kLeftPressed, 5, 5}, {kRightPressed, 5, 5}}));
}

TEST_F(MouseDriverTest, ConfinementAndWarping) {
  auto& p = pf::pointer();
  p.host_move(150, 120);
  MOUSE_AREA(100, 100, 200, 150);
  take_all();
  p.host_move(0, 0);
  p.host_move(500, 300);
  EXPECT_EQ(take_all(), (std::vector<std::vector<int>>{{mouse_code::kMoved, 100, 100},
                                                       {mouse_code::kMoved, 200, 150}}));
  struct Warp { int x, y, want_x, want_y; };
  const Warp warps[] = {{150, 120, 150, 120}, {50, 50, 100, 100}, {639, 399, 200, 150}};
  for (const Warp& w : warps) {
    MOUSE_XY(w.x, w.y);
    EXPECT_EQ(MOUSE_POSX(), w.want_x);
    EXPECT_EQ(p.y(), w.want_y);
    EXPECT_EQ(pf::display().sprite.x, w.want_x);
  }
  EXPECT_EQ(mouse_waiting(), 0);  // the program's own moves are not reported
  MOUSE_AREA(0, 0, 639, 399);
  MOUSE_XY(639, 399);
  EXPECT_EQ(MOUSE_POSX(), 639);
}

TEST_F(MouseDriverTest, CursorShapeAndPlane) {
  EXPECT_TRUE(pf::display().sprite.shown);
  EXPECT_EQ(pf::pointer().plane(), 3);
  MOUSE_CURSOL(-2);
  EXPECT_FALSE(pf::display().sprite.shown);
  MOUSE_CURSOL(1);
  EXPECT_TRUE(pf::display().sprite.shown);
  uint16_t shape[32];
  for (int i = 0; i < 32; ++i) shape[i] = uint16_t(i * 3);
  MOUSE_SYMBOL(shape, 1, 1);
  EXPECT_EQ(pf::display().sprite.shape[31], 93);
  EXPECT_EQ(pf::display().sprite.hot_x, 1);
  MOUSE_PLANE(2);
  EXPECT_EQ(pf::pointer().plane(), 2);
  MOUSE_SENS(10, 10);  // accepted; the host pointer keeps its speed
}

TEST_F(MouseDriverTest, InitEmptiesTheQueueAndCloseStopsEvents) {
  pf::pointer().host_move(3, 3);
  ASSERT_EQ(INIT_MOUSE(), -1);
  EXPECT_EQ(mouse_waiting(), 0);
  CLOSE_MOUSE();
  EXPECT_FALSE(pf::display().sprite.shown);
  pf::pointer().host_move(4, 4);
  pf::pointer().host_button(true, true);
  EXPECT_EQ(MOUSE_IN()->code, mouse_code::kNone);
}

TEST_F(MouseDriverTest, WithoutADriverNothingIsQueued) {
  pf::pointer().set_present(false);
  EXPECT_EQ(INIT_MOUSE(), 0);
  pf::pointer().host_move(7, 7);
  EXPECT_EQ(MOUSE_IN()->code, mouse_code::kNone);
  pf::pointer().set_present(true);
}

TEST_F(MouseDriverTest, EventsFromAnotherThreadKeepTheirOrder) {
  constexpr int kEvents = 5000;
  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int i = 1; i <= kEvents; ++i) pf::pointer().host_move(i % 640, i / 640);
    done = true;
  });
  int last = 0, taken = 0;
  bool ordered = true;
  auto drain = [&] {
    for (const MouseEvent* e = MOUSE_IN(); e->code != 0; e = MOUSE_IN()) {
      int i = e->y * 640 + e->x;
      ordered = ordered && i > last;
      last = i;
      ++taken;
    }
  };
  while (!done) drain();
  host.join();
  drain();
  EXPECT_TRUE(ordered);
  EXPECT_GT(taken, 0);
}

}  // namespace
}  // namespace stepstaff::test
