// The alarm thread's contract with the program; nothing here depends on how
// fast the machine is, only on the order of events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/alarm_thread.h"
#include "platform/irq.h"
#include "platform/timer_thread.h"

namespace stepstaff::test {
using namespace platform;
namespace {

template <class Pred>
bool eventually(Pred pred) {
  for (int i = 0; i < 10000 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return pred();
}

std::atomic<int> rings{0};
std::atomic<int64_t> rang_at_ns{0};
std::atomic<int> rearms{0};
AlarmThread* self_arming = nullptr;
int64_t origin = 0;

void count_ring() {
  rang_at_ns = monotonic_ns();
  ++rings;
}

void ring_and_arm_again() {
  ++rings;
  if (rearms-- > 0) self_arming->arm(static_cast<uint64_t>((monotonic_ns() - origin) / 1000) + 1000);
}

uint64_t us_from_now(int64_t origin_ns, int64_t us) {
  return static_cast<uint64_t>((monotonic_ns() - origin_ns) / 1000 + us);
}

class RealAlarmThread : public ::testing::Test {
 protected:
  void SetUp() override {
    rings = 0;
    rang_at_ns = 0;
    origin = monotonic_ns();
  }
};

TEST_F(RealAlarmThread, ItRingsOnceNoEarlierThanArmedAndHoldingTheInterruptLock) {
  AlarmThread a(origin);
  a.set_handler(count_ring);
  const uint64_t at = us_from_now(origin, 5000);
  {
    IrqGuard g;
    a.arm(at);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(rings, 0) << "due, but the lock is ours";
  }
  ASSERT_TRUE(eventually([] { return rings == 1; }));
  EXPECT_GE(rang_at_ns.load(), origin + static_cast<int64_t>(at) * 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(rings, 1) << "one arming, one ring";
}

TEST_F(RealAlarmThread, AnArmingReplacesTheOneBeforeAndDisarmingCancels) {
  AlarmThread a(origin);
  a.set_handler(count_ring);
  a.arm(us_from_now(origin, 200000));
  const uint64_t sooner = us_from_now(origin, 5000);
  a.arm(sooner);
  ASSERT_TRUE(eventually([] { return rings == 1; }));
  EXPECT_GE(rang_at_ns.load(), origin + static_cast<int64_t>(sooner) * 1000);
  a.arm(us_from_now(origin, 10000));
  a.disarm();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_EQ(rings, 1);
}

TEST_F(RealAlarmThread, APastTimeRingsAtOnceAndTheHandlerMayArmAgain) {
  AlarmThread a(origin);
  self_arming = &a;
  rearms = 3;
  a.set_handler(ring_and_arm_again);
  a.arm(0);
  EXPECT_TRUE(eventually([] { return rings == 4; }));
  EXPECT_TRUE(a.stop());
}

}  // namespace
}  // namespace stepstaff::test
