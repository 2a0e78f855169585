// A MIDI line lost while the editor runs is said in the bottom row, once.
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "editor/main_loop.h"
#include "midi/midi_driver.h"
#include "platform/sim_machine.h"
#include "platform/sound_news.h"

namespace stepstaff::test {
namespace {

class MidiLoss : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    connect_board();
  }
  std::string bottom() { return row(24).substr(0, 50); }
  // Loop passes until virtual time reaches ms.
  void run_until(uint64_t ms) {
    sim().schedule((ms + 1000) * 1000, [] {});  // so idle waits are never starved
    while (sim().now_us() < ms * 1000) loop_pass();
  }
  void lose_at(uint64_t ms, const std::string& why) {
    sim().schedule(ms * 1000, [this, why] { sim().sim_board().lose(why); });
  }
};

TEST_F(MidiLoss, ALostLineIsShownInTheBottomRowOnce) {
  lose_at(500, "JACK: the server stopped; MIDI output is discarded");
  ::testing::internal::CaptureStderr();
  run_until(400);
  EXPECT_EQ(bottom().find("MIDI lost"), std::string::npos);
  run_until(1000);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "stepstaff: JACK: the server stopped; MIDI output is discarded\n")
      << "the terminal still hears of it";
  EXPECT_EQ(bottom(), "MIDI lost: JACK: the server stopped" + std::string(15, ' '));
  EXPECT_EQ(midi_loss_news(), "") << "reported once";
}

TEST_F(MidiLoss, ALongReasonStaysLeftOfTheLevelReadOut) {
  run_until(100);
  const std::string level = row(24).substr(50, 10);
  lose_at(200, "serial MIDI: /dev/serial/by-id/usb-Some_Long_Adapter_Name-if00 went away");
  ::testing::internal::CaptureStderr();
  run_until(1000);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(bottom(), "MIDI lost: serial MIDI: /dev/serial/by-id/usb-Some");
  EXPECT_EQ(row(24).substr(50, 10), level);
}

TEST_F(MidiLoss, LossesBeforeTheDriverStartsAreNotNews) {
  ::testing::internal::CaptureStderr();
  sim().sim_board().lose("ALSA: gone");
  ::testing::internal::GetCapturedStderr();
  reset_midi_driver();
  EXPECT_EQ(midi_loss_news(), "");
}

}  // namespace
}  // namespace stepstaff::test

namespace stepstaff::test {
namespace {

TEST_F(MidiLoss, WhatTheSynthesizerReportsIsShownInTheBottomRow) {
  run_until(100);
  ::testing::internal::CaptureStderr();
  sim().schedule(200 * 1000, [] { platform::report_sound("built-in synthesizer: no audio device: none found"); });
  run_until(1000);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "stepstaff: built-in synthesizer: no audio device: none found\n");
  EXPECT_EQ(bottom(), "Synth: no audio device: none found" + std::string(16, ' '));
  EXPECT_EQ(platform::take_sound_news(), "") << "reported once";
}

}  // namespace
}  // namespace stepstaff::test
