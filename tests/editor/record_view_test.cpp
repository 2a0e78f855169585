// The page while recording: with auto trace the cursor follows the new
// notes and the page turns when they pass its end.
#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "editor/record_view.h"
#include "midi/realtime_record.h"
#include "midi/recording_state.h"
#include "platform/machine.h"
#include "score/status_line.h"

namespace stepstaff::test {
namespace {

class RecordView : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    connect_board();
    Recorded_note_shown = recorded_note_shown;
    Recording_end_shown = recording_end_shown;
    Metro = -2;
  }
  void TearDown() override {
    Recorded_note_shown = nullptr;
    Recording_end_shown = nullptr;
    platform::machine().timer().set_handler(nullptr);
    Autoinc = 1;
    EditorTest::TearDown();
  }
  // Quarter notes at the start-up tempo (700 ms), n of them, then the stop.
  void play_quarters(int n) {
    const uint64_t t = sim().now_us() + 300'000;
    for (int i = 0; i < n; ++i) {
      sim().schedule(t + i * 700'000, [this] { sim().inject_midi({0x90, 60, 0x40}); });
      sim().schedule(t + i * 700'000 + 350'000, [this] { sim().inject_midi({0x80, 60, 0x00}); });
    }
    ASSERT_TRUE(sim().schedule_keys(t + n * 700'000 + 100'000, "f9"));
  }
};

TEST_F(RecordView, WithAutoTraceTheCursorFollowsAndThePageTurns) {
  const long notes = Width / Division + 3;  // past the first page
  play_quarters(static_cast<int>(notes));
  uint32_t top_during = 0;
  sim().schedule(sim().now_us() + 300'000 + (notes - 1) * 700'000 + 50'000, [&] { top_during = Top; });
  midi_realtime();
  EXPECT_GT(top_during, 0u) << "the page turned while recording";
  EXPECT_GE(Tonty, Top);
  EXPECT_LT(Tonty - Top, static_cast<uint32_t>(Width));
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(RecordView, WithoutAutoTraceThePageIsDrawnOnceRecordingStops) {
  Autoinc = -2;
  const long notes = Width / Division + 3;
  play_quarters(static_cast<int>(notes));
  uint32_t top_during = 1;
  sim().schedule(sim().now_us() + 300'000 + (notes - 1) * 700'000 + 50'000, [&] { top_during = Top; });
  midi_realtime();
  EXPECT_EQ(top_during, 0u);
  EXPECT_LT(Tonty - Top, static_cast<uint32_t>(Width));
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(RecordView, TheKeyLabelsFollowTheShiftKeyWhileRecording) {
  Recording_shift_shown = recording_shift_shown;
  set_specialkey(0);
  const uint64_t t = sim().now_us();
  std::string marked, shifted, released;
  sim().schedule(t + 400'000, [&] { marked = row(0); });
  sim().schedule_key(t + 500'000, 0x70, {}, 400);  // SHIFT held 400 ms
  sim().schedule(t + 700'000, [&] { shifted = row(0); });
  sim().schedule(t + 1'100'000, [&] { released = row(0); });
  ASSERT_TRUE(sim().schedule_keys(t + 1'200'000, "f9"));
  midi_realtime();
  Recording_shift_shown = nullptr;
  EXPECT_NE(shifted, marked);
  EXPECT_EQ(released, marked);
}

}  // namespace
}  // namespace stepstaff::test
