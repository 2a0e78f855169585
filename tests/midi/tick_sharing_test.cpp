// Values the timer tick shares with the main loop are atomic or changed
// under the interrupt lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>

#include "fake_midi.h"
#include "midi/playback.h"
#include "platform/irq.h"
#include "song/song_info.h"

namespace stepstaff::test {
namespace {

// True when another thread cannot take the interrupt lock now.
bool lock_held_here() {
  bool taken = false;
  std::thread other([&] {
    taken = platform::irq_mutex().try_lock();
    if (taken) platform::irq_mutex().unlock();
  });
  other.join();
  return !taken;
}

TEST(TickSharing, TheTempoKeysProgramTheTimerUnderTheInterruptLock) {
  FakeMachine& m = install_fake_board();
  reset_playback();
  int counts = 0, locked = 0;
  m.timer_.on_count = [&](uint32_t) {
    ++counts;
    locked += lock_held_here();
  };
  Tempo = 700000;
  tempo(0);  // the tick carries the period's fraction meanwhile
  tempo(1);
  EXPECT_EQ(counts, 2);
  EXPECT_EQ(locked, 2);
  m.timer_.on_count = nullptr;
}

TEST(TickSharing, WhatTheLoopReadsOrWritesWithoutTheLockIsAtomic) {
  EXPECT_TRUE((std::is_same_v<decltype(SYNC), std::atomic<int>>));
  // The song's settings are captured as one value: these are atomics that copy.
  EXPECT_TRUE((std::is_base_of_v<std::atomic<int>,
                                 std::remove_extent_t<std::remove_reference_t<decltype(Pgm_no)>>>));
  EXPECT_TRUE((std::is_same_v<decltype(Tempo), std::atomic<uint32_t>&>));
}

}  // namespace
}  // namespace stepstaff::test
