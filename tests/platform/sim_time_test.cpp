#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/irq.h"
#include "platform/keyboard.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
using namespace platform;
namespace {

class SimTimeTest : public SimFixture {};

TEST_F(SimTimeTest, QuietPeriodsRunLateButInOrderAndANewHandlerDropsTheProbe) {
  const uint32_t count = 2458;  // 1000.16... us
  const uint64_t period = count * kSimUnitsPerTimerClock, end = 100 * kSimUnitsPerMs;
  std::vector<uint64_t> a_at, b_at;
  sim().timer().set_handler([&] { a_at.push_back(sim().now_units()); });
  sim().timer().set_quiet_probe([] { return uint64_t{9}; });  // after each call, nine only count
  sim().timer().set_count(count);
  sim().advance_ms(100);
  // Every period that ended by 100 ms was called, in order: the first on
  // time, then each ten together when the tenth is due, and those of the
  // last unfinished ten when the program's turn comes at 100 ms.
  ASSERT_EQ(a_at.size(), 99u);
  for (size_t k = 0; k < a_at.size(); ++k) {
    const uint64_t acting = k == 0 ? period : ((k - 1) / 10 * 10 + 11) * period;
    ASSERT_EQ(a_at[k], acting <= end ? acting : end) << k;
  }
  // The probe spoke for the first handler only: the next is called on time.
  sim().timer().set_handler([&] { b_at.push_back(sim().now_units()); });
  sim().advance_ms(10);
  ASSERT_GE(b_at.size(), 9u);
  for (size_t k = 0; k < b_at.size(); ++k) EXPECT_EQ(b_at[k], (100 + k) * period) << k;
}

TEST_F(SimTimeTest, TimerPeriodsAreExactOverManyPeriods) {
  const uint32_t count = 2458;  // 1000.16... us
  std::vector<uint64_t> at;
  bool locked_elsewhere = false;
  sim().timer().set_handler([&] {
    if (at.empty()) {
      std::thread other([&] {
        locked_elsewhere = !irq_mutex().try_lock();
        if (!locked_elsewhere) irq_mutex().unlock();
      });
      other.join();
    }
    at.push_back(sim().now_units());
  });
  sim().timer().set_count(count);
  sim().advance_ms(5000);
  EXPECT_TRUE(locked_elsewhere) << "the handler runs holding the interrupt lock";
  ASSERT_EQ(at.size(), 4999u);  // 5 s / 1000.1627 us
  for (size_t k = 0; k < at.size(); ++k)
    ASSERT_EQ(at[k], (k + 1) * count * kSimUnitsPerTimerClock) << k;
  // In microseconds, period n ends at floor(n * count / 2.4576).
  EXPECT_EQ(at[4998] / kSimUnitsPerUs, 4999ull * count * 1'000'000 / 2'457'600);
}

TEST_F(SimTimeTest, ANewCountTakesEffectFromTheNextPeriod) {
  std::vector<uint64_t> at;
  sim().timer().set_handler([&] { at.push_back(sim().now_us()); });
  sim().timer().set_count(24576);  // 10 ms
  sim().advance_us(15'000);
  sim().timer().set_count(12288);  // 5 ms, after the period that runs
  sim().advance_us(20'000);
  EXPECT_EQ(at, (std::vector<uint64_t>{10'000, 20'000, 25'000, 30'000, 35'000}));
}

TEST_F(SimTimeTest, MaskedPeriodsPassSilentlyAndKeepThePhase) {
  std::vector<uint64_t> at;
  sim().timer().set_handler([&] { at.push_back(sim().now_us()); });
  sim().timer().set_count(24576);
  sim().timer().set_masked(true);
  sim().advance_us(35'000);
  EXPECT_TRUE(at.empty());
  sim().timer().set_masked(false);
  sim().advance_us(10'000);
  EXPECT_EQ(at, (std::vector<uint64_t>{40'000}));
  sim().timer().set_count(0);
  sim().advance_us(100'000);
  EXPECT_EQ(at.size(), 1u);
}

TEST_F(SimTimeTest, TimerAndEventsRunInTimeOrder) {
  std::string order;
  sim().timer().set_handler([&] { order += "T"; });
  sim().timer().set_count(24576);  // 10 ms
  sim().schedule(25'000, [&] { order += "b"; });
  sim().schedule(10'000, [&] { order += "a"; });
  sim().schedule(25'000, [&] { order += "c"; });
  sim().schedule(5'000, [&] { order += "0"; });
  sim().delay_ms(30);
  EXPECT_EQ(order, "0TaTbcT");
  EXPECT_EQ(sim().now_us(), 30'000u);
}

TEST_F(SimTimeTest, WaitInputReturnsWhenInputArrives) {
  sim().schedule(30'000, [] {});  // no input: the wait goes on
  sim().schedule_keys(70'000, "a");
  sim().wait_input(500);
  EXPECT_EQ(sim().now_us(), 70'000u);
  EXPECT_TRUE(keyboard().has_key());
  sim().wait_input(500);  // the release is input too
  EXPECT_EQ(sim().now_us(), 120'000u);
  EXPECT_THROW(sim().wait_input(500), SimStarved);
  sim().delay_ms(500);  // a delay is not a wait for input
  EXPECT_EQ(sim().now_us(), 620'000u);
}

TEST_F(SimTimeTest, DelayRunsTypematicRepeats) {
  sim().key_down(0x3D);
  sim().delay_ms(500 + 40 * 3);
  int n = 0;
  while (keyboard().has_key()) {
    EXPECT_EQ(keyboard().read().code, 0x0A);
    ++n;
  }
  EXPECT_EQ(n, 1 + 4);
}

TEST_F(SimTimeTest, ExitProgramThrowsInTestMode) {
  try {
    sim().exit_program(3);
    FAIL();
  } catch (const SimExit& e) {
    EXPECT_EQ(e.code, 3);
  }
}

TEST_F(SimTimeTest, MidiBytesReachOpenUnmaskedDevicesAndOutputIsLogged) {
  std::vector<uint8_t> got_board, got_serial;
  sim().board().set_receiver([&](uint8_t b) { got_board.push_back(b); });
  sim().serial().set_receiver([&](uint8_t b) { got_serial.push_back(b); });
  sim().inject_midi({0x90});
  ASSERT_TRUE(sim().board().open());
  sim().inject_midi({0x91});  // masked line
  sim().board().set_masked(false);
  sim().inject_midi({0x92, 0x40});
  EXPECT_EQ(got_board, (std::vector<uint8_t>{0x92, 0x40}));
  EXPECT_TRUE(got_serial.empty());

  sim().advance_us(1234);
  sim().board().send(0xF8);
  sim().advance_us(10);
  sim().serial().send(0xFE);
  ASSERT_EQ(sim().midi_log().size(), 2u);
  EXPECT_EQ(sim().midi_log()[0].us, 1234u);
  EXPECT_EQ(sim().midi_log()[0].device, 0);
  EXPECT_EQ(sim().midi_log()[1].us, 1244u);
  EXPECT_EQ(sim().midi_log()[1].byte, 0xFE);

  sim().sim_board().set_present(false);
  sim().board().close();
  EXPECT_FALSE(sim().board().open());
  EXPECT_FALSE(sim().board().message().empty());
}

}  // namespace
}  // namespace stepstaff::test
