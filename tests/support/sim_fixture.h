// A fresh simulated machine for each test, with the screen, keyboard,
// console and pointer back at their start-up state.
//
// The machine is in test mode: exit_program throws platform::SimExit, and a
// wait_input with nothing scheduled throws platform::SimStarved, so a
// program loop under test ends instead of hanging:
//
//   sim().schedule_keys(0, "grph+q");
//   EXPECT_THROW(run_main_loop(), platform::SimExit);
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/sim_machine.h"

namespace stepstaff::test {

class SimFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform::SimMachine& sim() { return *sim_; }
  // Schedules script lines from now on; fails the test on a bad line.
  void script(const std::string& text);
  // Text row (0-based) as 80 columns of UTF-8.
  std::string row(int r) const { return sim_->text_row(r); }
  // The composited screen's pixel as 0xRRGGBB.
  uint32_t screen_pixel(int x, int y) const;

 private:
  platform::SimMachine* sim_ = nullptr;
};

}  // namespace stepstaff::test
