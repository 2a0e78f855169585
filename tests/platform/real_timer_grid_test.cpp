#include <gtest/gtest.h>

#include "platform/timer_thread.h"

namespace stepstaff::test {
using namespace platform::timer_grid;
namespace {

constexpr int64_t kOrigin = 5'000'000'000;  // any monotonic time

TEST(RealTimerGrid, CountsBecomeNanosecondsAtTheClockRate) {
  struct Case {
    uint64_t counts;
    int64_t ns;
  } cases[] = {
      {0, 0},
      {1, 406},                       // 406.9 ns, rounded down
      {2457600, 1'000'000'000},       // one second
      {24576, 10'000'000},            // 10 ms exactly
      {2458, 1'000'162},              // the nearest count to 1 ms
      {65536, 26'666'666},            // the 16-bit limit
      {0xFFFFFFFFull, 1'747'626'666'259},  // the largest count: about 29 minutes
  };
  for (const auto& c : cases) EXPECT_EQ(counts_to_ns(c.counts), c.ns) << c.counts;
}

TEST(RealTimerGrid, DeadlinesDoNotDriftOverAMillionPeriods) {
  Grid g{kOrigin, 0};
  // 2458 counts is 1.000162760416... ms: summing rounded periods would drift.
  for (int i = 0; i < 1'000'000; ++i) advance(g, 2458);
  EXPECT_EQ(g.counts, 2'458'000'000u);
  EXPECT_EQ(deadline_ns(g) - kOrigin, 1'000'162'760'416);  // 1000.16276041666 s
}

TEST(RealTimerGrid, ANewCountLengthensOnlyTheFollowingPeriods) {
  Grid g{kOrigin, 0};
  advance(g, 24576);  // 10 ms
  advance(g, 24576);
  advance(g, 49152);  // 20 ms from here on
  EXPECT_EQ(deadline_ns(g) - kOrigin, 40'000'000);
}

TEST(RealTimerGrid, TinyCountsAreRaisedToTheShortestPeriod) {
  EXPECT_EQ(effective_count(0), kMinCount);
  EXPECT_EQ(effective_count(1), kMinCount);
  EXPECT_EQ(effective_count(kMinCount + 1), kMinCount + 1);
  EXPECT_EQ(effective_count(0xFFFFFFFFu), 0xFFFFFFFFu);
  Grid g{kOrigin, 0};
  advance(g, 0);
  EXPECT_EQ(g.counts, kMinCount);
}

TEST(RealTimerGrid, ShortLatenessIsCaughtUpNotSkipped) {
  Grid g{kOrigin, 24576};  // next deadline 10 ms after the origin
  int64_t d = deadline_ns(g);
  EXPECT_EQ(skip_stall(g, 2458, d + kMaxCatchUpNs), 0u);
  EXPECT_EQ(deadline_ns(g), d);
}

TEST(RealTimerGrid, AStallSkipsToTheLastGridPointAndKeepsTheGrid) {
  Grid g{kOrigin, 0};
  advance(g, 24576);  // 10 ms periods; next deadline at 10 ms
  int64_t now = kOrigin + 1'234'500'000;  // woke 1.2245 s late
  uint64_t skipped = skip_stall(g, 24576, now);
  EXPECT_EQ(skipped, 122u);
  EXPECT_EQ(deadline_ns(g), kOrigin + 1'230'000'000);  // still on the 10 ms grid
  EXPECT_LE(deadline_ns(g), now);
}

TEST(RealTimerGrid, ResumingAfterAPauseLandsOnTheNextGridPoint) {
  struct Case {
    int64_t now_after_origin;
    uint64_t passed;
    int64_t next_after_origin;
  } cases[] = {
      {5'000'000, 0, 10'000'000},      // still before the next deadline
      {10'000'000, 0, 10'000'000},     // exactly at it
      {10'000'001, 1, 20'000'000},     // just past it
      {95'000'000, 9, 100'000'000},
      {100'000'000, 9, 100'000'000},
  };
  for (const auto& c : cases) {
    Grid g{kOrigin, 24576};
    EXPECT_EQ(resume_at(g, 24576, kOrigin + c.now_after_origin), c.passed) << c.now_after_origin;
    EXPECT_EQ(deadline_ns(g) - kOrigin, c.next_after_origin) << c.now_after_origin;
  }
}

TEST(RealTimerGrid, WithAnOddCountResumeAndSkipFindTheGridPointsAroundNow) {
  const Grid g{kOrigin, 2458};
  for (int64_t late : {1, 999, 1'000'163, 7'777'777, 123'456'789}) {
    int64_t now = deadline_ns(g) + late;
    Grid r = g;
    resume_at(r, 2458, now);
    Grid before = r;
    before.counts -= 2458;
    EXPECT_GE(deadline_ns(r), now) << late;
    EXPECT_LT(deadline_ns(before), now) << late;
    EXPECT_EQ((r.counts - g.counts) % 2458, 0u);

    Grid s = g;
    skip_stall(s, 2458, now);
    if (late <= kMaxCatchUpNs) continue;
    Grid after = s;
    after.counts += 2458;
    EXPECT_LE(deadline_ns(s), now) << late;
    EXPECT_GT(deadline_ns(after), now) << late;
  }
}

}  // namespace
}  // namespace stepstaff::test
