#include <gtest/gtest.h>

#include <cstdint>

#include "platform/real_machine.h"

namespace stepstaff::test {
using namespace platform;
namespace {

TEST(RealSleepTarget, AWaitSleepsToItsDeadlineOrToTheNextThingDue) {
  constexpr int64_t kStart = 7'000'000'000;  // the machine's start on the monotonic clock
  constexpr int64_t kDeadline = kStart + 5'000'000'000;
  struct Case {
    uint64_t wake_us;
    int64_t target;
  } cases[] = {
      {UINT64_MAX, kDeadline},              // nothing due: the whole wait
      {UINT64_MAX / 1000, kDeadline},
      {6'000'000, kDeadline},               // due after the deadline
      {5'000'000, kDeadline},
      {4'999'999, kStart + 4'999'999'000},  // a redraw or a key repeat first
      {0, kStart},
  };
  for (const auto& c : cases) EXPECT_EQ(sleep_target_ns(kDeadline, kStart, c.wake_us), c.target) << c.wake_us;
  EXPECT_EQ(sleep_target_ns(kStart, kStart, 0), kStart);
}

}  // namespace
}  // namespace stepstaff::test
