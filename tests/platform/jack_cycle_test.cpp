// Frames of the JACK server's clock for the board's messages: stamping
// them from the last period's timing, placing them in a period.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "platform/jack_cycle.h"

namespace stepstaff::test {
using namespace platform;
namespace {

// 256 frames at 48 kHz: 5333 us; the frame clock near its wrap.
constexpr uint64_t kStart = 5'000'000'000;
constexpr uint32_t kFirst = 0xFFFFFF00u;
constexpr CycleClock kClock{kFirst, kStart, kStart + 5333, 256};

TEST(JackCycle, TheFrameAtATimeIsExtrapolatedFromThePeriod) {
  struct Case {
    int64_t from_start_us;
    int32_t frame;  // from the period's first
  } cases[] = {
      {0, 0}, {2667, 128}, {5333, 256}, {-5333, -256}, {20'000, 960}, {999'000, 47'955},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frame_at(kClock, kStart + c.from_start_us), kFirst + static_cast<uint32_t>(c.frame))
        << c.from_start_us;
}

// A model the sender cannot trust gives the next period's first frame: the
// message then goes a period or so late, never hours.
TEST(JackCycle, ATimeOrAPeriodOutOfAllReasonGivesTheNextPeriodsStart) {
  const uint64_t times[] = {kStart + 2'000'000, kStart - 3'000'000, kStart + 3'600'000'000ULL, 0};
  for (uint64_t t : times) EXPECT_EQ(frame_at(kClock, t), kFirst + 256) << t;
  const CycleClock unusable[] = {
      {kFirst, kStart, kStart, 256},             // no period
      {kFirst, kStart, kStart - 5333, 256},      // the next before this one
      {kFirst, kStart, kStart + 2'000'000, 256},  // a period of two seconds
      {kFirst, 0, 0, 256},                       // no timing at all
  };
  for (const CycleClock& c : unusable) EXPECT_EQ(frame_at(c, kStart + 100), kFirst + 256);
}

TEST(JackCycle, APeriodBeginsNoLaterThanItsCallback) {
  // The server's model a little behind the callback, as it runs: kept.
  const CycleClock kept = callback_clock(kFirst, kStart, kStart + 5333, 256, kStart + 80);
  EXPECT_EQ(kept.start_us, kStart);
  EXPECT_EQ(kept.next_us, kStart + 5333);
  // The model ahead of the clock after xruns: the period began by now, and
  // a message sent a period before it still lands in it.
  const CycleClock ahead = callback_clock(kFirst, kStart + 4000, kStart + 9333, 256, kStart);
  EXPECT_EQ(ahead.start_us, kStart);
  EXPECT_EQ(ahead.next_us, kStart + 5333);
  EXPECT_EQ(place_in_period(frame_at(ahead, kStart - 2667) + 256, ahead, 48'000), 128);
}

TEST(JackCycle, AMessageGoesAtItsFrameWaitsForALaterPeriodAndNeverLong) {
  struct Case {
    int64_t due_from_first;
    int64_t at;
    const char* what;
  } cases[] = {
      {0, 0, "its first frame"},
      {255, 255, "its last frame"},
      {256, 256, "the next period's: waits"},
      {300, 300, "across the frame clock's wrap: waits"},
      {47'999, 47'999, "a lagging server: waits up to a second"},
      {-1, 0, "late: at once"},
      {-100'000, 0, "long late: at once"},
      {48'001, 0, "more than a second ahead: a fault, at once"},
      {1'000'000'000, 0, "hours ahead: at once"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(place_in_period(kFirst + static_cast<uint32_t>(c.due_from_first), kClock, 48'000), c.at) << c.what;
}

TEST(JackCycle, APublishedPeriodIsReadWhole) {
  PublishedCycle p;
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (uint32_t i = 1; !stop; ++i) p.store({i, uint64_t{i} * 10, uint64_t{i} * 10 + 5, i % 7});
  });
  for (int n = 0; n < 200'000; ++n) {
    const CycleClock c = p.load();
    ASSERT_EQ(c.start_us, uint64_t{c.first_frame} * 10);
    ASSERT_EQ(c.next_us, c.start_us + (c.first_frame ? 5 : 0));
    ASSERT_EQ(c.frames, c.first_frame % 7);
  }
  stop = true;
  writer.join();
}

}  // namespace
}  // namespace stepstaff::test
