// Placing sent messages in a JACK period from the period's own timing.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/jack_cycle.h"

namespace stepstaff::test {
using platform::CycleClock;
using platform::due_frame;
namespace {

// 256 frames at 48 kHz: 5333 us.
constexpr uint64_t kStart = 5'000'000'000;
constexpr CycleClock kClock{kStart, kStart + 5333, 256};

TEST(JackCycle, EachMessageIsDueOnePeriodAfterItWasSent) {
  struct Case {
    int64_t sent_from_start_us;
    int64_t frame;
    const char* what;
  } cases[] = {
      {-5333, 0, "sent as the last period began: its first frame"},
      {-2667, 128, "sent mid-way through the last period: mid-way through this one"},
      {-21, 255, "sent just before this period: its last frame"},
      {0, 256, "sent as this period began: waits for the next"},
      {5000, 496, "sent late in this period: the next one's frame 240"},
      {-6000, 0, "late: at the start"},
      {-3'000'000, 0, "three seconds late: at the start"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(due_frame(kClock, kStart + c.sent_from_start_us), c.frame) << c.what;
}

// After an xrun the server's clock model runs behind the system clock for
// a while: output waits with it. A stamp further ahead (libjack's frame
// clock for other threads gave such) is no reason to hold the queue:
// whatever stands behind it would wait with it, for minutes or hours.
TEST(JackCycle, AMessageWaitsForALaggingServerButNotForAFaultyStamp) {
  EXPECT_EQ(due_frame(kClock, kStart + 20'000), 256 + 960) << "20 ms behind: waits";
  EXPECT_EQ(due_frame(kClock, kStart + 999'000), 256 + 47'955) << "just under a second: waits";
  const int64_t faulty_us[] = {1'000'000, 10'000'000, 3'600'000'000LL, INT64_MAX / 2};
  for (int64_t a : faulty_us) EXPECT_EQ(due_frame(kClock, kStart + static_cast<uint64_t>(a)), 0) << a;
  // Whatever the stamp, nothing waits longer than a second.
  for (uint64_t sent = kStart - 20'000; sent < kStart + 2'000'000; sent += 997)
    ASSERT_LT(due_frame(kClock, sent), 256 + 48'100) << sent - kStart;
}

TEST(JackCycle, WithoutUsableTimingEverythingGoesAtOnce) {
  const CycleClock clocks[] = {
      {kStart, kStart, 256},          // no period
      {kStart, kStart - 5333, 256},   // the next period before this one
      {kStart, kStart + 2'000'000, 256},  // a period of two seconds
      {kStart, kStart + 5333, 0},     // no frames
      {},                             // no timing at all
  };
  for (const CycleClock& c : clocks) {
    EXPECT_EQ(due_frame(c, kStart - 2667), 0);
    EXPECT_EQ(due_frame(c, kStart + 100), 0);
  }
}

}  // namespace
}  // namespace stepstaff::test
