#include <gtest/gtest.h>

#include <vector>

#include "editor/config.h"
#include "editor/editor_fixture.h"
#include "editor/key_tables.h"
#include "editor/main_loop.h"
#include "editor/midi_filter.h"
#include "editor/startup.h"
#include "editor/step_entry.h"
#include "platform/keyboard.h"
#include "platform/sim_machine.h"
#include "score/note_value.h"

namespace stepstaff::test {
namespace {

class MainLoop : public EditorTest {
 protected:
  // Runs passes until virtual time reaches ms; the dispatch count after each.
  std::vector<uint64_t> passes_until(uint64_t ms) {
    std::vector<uint64_t> counts;
    sim().schedule((ms + 1000) * 1000, [] {});  // so idle waits are never starved
    while (sim().now_us() < ms * 1000) {
      loop_pass();
      counts.push_back(Loop.dispatches);
    }
    return counts;
  }
};

TEST_F(MainLoop, AHeldKeyRunsOncePausesEightPassesThenRepeatsEveryPass) {
  quarters(0, 200);
  Curd = get_topcurd(0);
  sim().schedule(10'000, [this] { sim().key_down(platform::scan::kRight); });
  sim().schedule(5'000'000, [this] { sim().key_up(platform::scan::kRight); });
  std::vector<uint64_t> counts = passes_until(6000);
  // The pass that first sees the key runs it; the next eight do not.
  size_t first = 0;
  while (counts[first] == 0) ++first;
  ASSERT_LT(first + 12, counts.size());
  for (size_t i = first; i <= first + 8; ++i) EXPECT_EQ(counts[i], 1u) << "pass " << i;
  for (size_t i = first + 9; i <= first + 12; ++i) EXPECT_EQ(counts[i], i - first - 7) << "pass " << i;
  EXPECT_EQ(Tonty, counts.back() * 24);
}

TEST_F(MainLoop, AHeldKeyRepeatsAboutEightTimesAVirtualSecond) {
  quarters(0, 200);
  Curd = get_topcurd(0);
  sim().schedule(0, [this] { sim().key_down(platform::scan::kRight); });
  passes_until(2000);
  uint64_t at_2s = Loop.dispatches;
  passes_until(4000);
  uint64_t per_second = (Loop.dispatches - at_2s) / 2;
  // A held pass is the 80 ms key pause and the 50 ms end-of-pass pause.
  EXPECT_GE(per_second, 7u);
  EXPECT_LE(per_second, 8u);
}

TEST_F(MainLoop, APressedKeyRunsOnce) {
  quarters(0, 20);
  Curd = get_topcurd(0);
  script("key right\nwait 1000\nkey right\n");
  passes_until(3000);
  EXPECT_EQ(Loop.dispatches, 2u);
  EXPECT_EQ(Tonty, 48u);
}

TEST_F(MainLoop, GrphQEndsTheRunWithCodeZero) {
  script("key grph+q\n");
  try {
    passes_until(2000);
    FAIL() << "GRPH+Q did not end the run";
  } catch (const platform::SimExit& e) {
    EXPECT_EQ(e.code, 0);
  }
}

TEST_F(MainLoop, ShiftAndCtrlTogetherDoNothing) {
  quarters(0, 20);
  Curd = get_topcurd(0);
  script("key ctrl+shift+rollup\nwait 500\n");
  passes_until(1000);
  EXPECT_EQ(Loop.dispatches, 0u);
  EXPECT_EQ(Tonty, 0u);
}

TEST_F(MainLoop, ShiftTableKeysUseTheShiftedScanCodes) {
  quarters(0, 20);
  Curd = get_topcurd(0);
  script("key shift+rollup\nwait 500\n");
  passes_until(1000);
  EXPECT_EQ(Tonty, 480u);  // goto_end
  EXPECT_EQ(*Curd, 0xFD);
}

struct FilterCase {
  uint8_t note, level;
  uint8_t result;
};

TEST_F(MainLoop, TheShiftKeyTurnsPlayedKeysIntoCommands) {
  EXPECT_EQ(key_opelation(96, 64), 0xFF);  // MCTRL pressed
  EXPECT_EQ(Siftkey, 1);
  const FilterCase held[] = {
      {95, 64, 0x80}, {94, 64, 0xA3}, {93, 64, 0xB0}, {86, 64, 0xB4}, {84, 64, 0xB5}, {83, 64, 0xB6},
      {77, 64, 0xB9}, {78, 64, 0x1E}, {76, 64, 0x00}, {75, 64, 0xFF}, {97, 64, 0xFF},
      {86, 0, 0xFF},
  };
  for (const FilterCase& c : held)
    EXPECT_EQ(key_opelation(c.note, c.level), c.result) << "note " << int(c.note);
  EXPECT_EQ(key_opelation(96, 0), 0xFF);  // MCTRL released
  EXPECT_EQ(Siftkey, -2);
  EXPECT_EQ(key_opelation(86, 64), 86);
  EXPECT_EQ(key_opelation(86, 0), 86);
}

TEST_F(MainLoop, AnEmptyConfigurationMeansNoKeyShifts) {
  MCTRL = 0xFF;
  for (uint8_t n : {0, 96, 127}) EXPECT_EQ(key_opelation(n, 64), n);
  EXPECT_EQ(Siftkey, -2);
}

TEST_F(MainLoop, CursorCommandsFromTheMidiTableRunAtOnce) {
  quarters(0, 4);
  Curd = get_topcurd(0);
  key_opelation(96, 64);
  EXPECT_EQ(key_opelation(87, 64), 0xFF);  // 9 below: forward
  EXPECT_EQ(Tonty, 24u);
  EXPECT_EQ(key_opelation(80, 64), 0xFF);  // 16 below: delete at the cursor
  EXPECT_EQ(track_bytes(0).size(), 12u);
  EXPECT_EQ(key_opelation(82, 64), 0xFF);  // 14 below: back and delete
  EXPECT_EQ(Tonty, 0u);
  EXPECT_EQ(track_bytes(0).size(), 8u);
}

TEST_F(MainLoop, MidiLengthAndGateCodesChangeTheTemplate) {
  midi_keyboard(96 | 64 << 8);
  midi_keyboard(86 | 64 << 8);  // quarter
  EXPECT_EQ(Cur.st, 24);
  EXPECT_EQ(Cur.onp, 4);
  midi_keyboard(94 | 64 << 8);  // legato
  EXPECT_EQ(Cur.gt, 25);
}

TEST_F(MainLoop, CodeZeroForgetsTheChordAndCountsOnRow14) {
  midi_keyboard(60 | 100 << 8);
  ASSERT_TRUE(chord_open());
  midi_keyboard(0x0000);
  midi_keyboard(0x0000);
  EXPECT_FALSE(chord_open());
  // Each count is printed one column further on, over the last.
  EXPECT_EQ(row(13).substr(0, 4), "  2 ");
}

}  // namespace
}  // namespace stepstaff::test
