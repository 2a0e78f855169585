// The timer thread's contract with the program; nothing here depends on how
// fast the machine is, only on the order of events.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/irq.h"
#include "platform/timer_thread.h"

namespace stepstaff::test {
using namespace platform;
namespace {

// Waits until pred holds; the limit only keeps a broken build from hanging.
template <class Pred>
bool eventually(Pred pred) {
  for (int i = 0; i < 10000 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return pred();
}

constexpr uint32_t kOneMs = 2458;

TEST(RealTimerThread, TheHandlerRunsHoldingTheInterruptLock) {
  TimerThread t;
  std::atomic<int> calls{0};
  t.set_count(kOneMs);
  {
    IrqGuard g;
    t.set_handler([&] { ++calls; });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(calls, 0);  // due several times over, but the lock is ours
  }
  EXPECT_TRUE(eventually([&] { return calls >= 3; }));
}

TEST(RealTimerThread, MaskedOrUninstalledHandlersAreNotCalled) {
  TimerThread t;
  std::atomic<int> calls{0};
  t.set_count(kOneMs);
  t.set_handler([&] { ++calls; });
  ASSERT_TRUE(eventually([&] { return calls >= 2; }));
  int seen;
  {
    IrqGuard g;
    t.set_masked(true);
    seen = calls;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(calls, seen);
  EXPECT_TRUE(t.masked());

  t.set_masked(false);
  ASSERT_TRUE(eventually([&] { return calls >= seen + 2; }));
  {
    IrqGuard g;
    t.set_handler({});
    seen = calls;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(calls, seen);
}

TEST(RealTimerThread, NothingRunsUntilTheCountIsProgrammed) {
  TimerThread t;
  std::atomic<int> calls{0};
  t.set_handler([&] { ++calls; });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(calls, 0);
  t.set_count(kOneMs);
  EXPECT_TRUE(eventually([&] { return calls >= 1; }));
}

TEST(RealTimerThread, ACountWrittenByTheHandlerCountsFromThePeriodAfterNext) {
  TimerThread t;
  std::vector<int64_t> deadlines;
  std::atomic<int> calls{0};
  t.set_count(kOneMs);
  t.set_handler([&] {
    if (calls >= 4) return;
    deadlines.push_back(t.current_deadline_ns());
    if (calls == 0) t.set_count(2 * kOneMs);  // as a tempo record does in a tick
    ++calls;
  });
  ASSERT_TRUE(eventually([&] { return calls >= 4; }));
  t.set_handler({});
  if (t.skipped_periods() != 0) GTEST_SKIP() << "the machine stalled the timer thread";
  // Deadlines lie on the grid whenever the calls came, so this is exact:
  // periods of 1, 1, 2, 2 counts of kOneMs from the grid's origin.
  auto ns = [](uint64_t n) { return timer_grid::counts_to_ns(n * kOneMs); };
  EXPECT_EQ(deadlines[1] - deadlines[0], ns(2) - ns(1));
  EXPECT_EQ(deadlines[2] - deadlines[0], ns(4) - ns(1));
  EXPECT_EQ(deadlines[3] - deadlines[0], ns(6) - ns(1));
}

TEST(RealTimerThread, AZeroCountStopsTheTimer) {
  TimerThread t;
  std::atomic<int> calls{0};
  t.set_count(kOneMs);
  t.set_handler([&] { ++calls; });
  ASSERT_TRUE(eventually([&] { return calls >= 2; }));
  int seen;
  {
    IrqGuard g;
    t.set_count(0);
    seen = calls;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(calls, seen);
  t.set_count(kOneMs);
  EXPECT_TRUE(eventually([&] { return calls >= seen + 3; }));
}

TEST(RealTimerThread, ALongPeriodDoesNotHoldUpStopping) {
  auto t = std::make_unique<TimerThread>();
  t->set_count(0xFFFFFFFFu);  // about 29 minutes
  t->set_handler([] {});
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(t->stop());
}

TEST(RealTimerThread, AHandlerMayReplaceItself) {
  TimerThread t;
  std::atomic<int> first{0}, second{0};
  t.set_count(kOneMs);
  t.set_handler([&] {
    ++first;
    t.set_handler([&] { ++second; });
  });
  EXPECT_TRUE(eventually([&] { return second >= 2; }));
  EXPECT_EQ(first, 1);
}

}  // namespace
}  // namespace stepstaff::test
