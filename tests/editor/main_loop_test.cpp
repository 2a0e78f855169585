#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "editor/config.h"
#include "editor/editor_fixture.h"
#include "editor/key_tables.h"
#include "editor/main_loop.h"
#include "editor/midi_filter.h"
#include "editor/startup.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/sim_machine.h"
#include "score/navigation.h"
#include "score/status_line.h"
#include "score/step_entry.h"
#include "screen/mouse_driver.h"
#include "song/note_value.h"
#include "song/song_info.h"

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
      {77, 64, 0xB9}, {78, 64, 0xFF}, {76, 64, 0xFF}, {75, 64, 0xFF}, {97, 64, 0xFF},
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

// Note 0 is played like any other key: entered at the cursor on release.
TEST_F(MainLoop, NoteZeroIsEnteredAsAnyNote) {
  midi_keyboard(60 | 100 << 8);
  midi_keyboard(0 | 100 << 8);
  ASSERT_TRUE(chord_open());
  midi_keyboard(60);
  midi_keyboard(0x0000);
  EXPECT_FALSE(chord_open());
  EXPECT_EQ(track_bytes(0), (Bytes{60, 100, 8, 0, 0, 100, 8, 12}));
  EXPECT_EQ(row(13).substr(0, 4), "    ");
}

// The command notes (30 and 0) under the shift key are a one-note chord,
// entered when the key that gave them is let go, shift key held or not.
TEST_F(MainLoop, CommandNotesAreEnteredWhenTheirKeyIsReleased) {
  struct Case {
    uint8_t key, note;
    bool shift_first;  // the shift key let go before the command key
  };
  for (Case c : {Case{78, 30, false}, Case{76, 0, false}, Case{78, 30, true}}) {
    SCOPED_TRACE(int(c.key));
    new_song(65536);
    reset_midi_filter();
    midi_keyboard(96 | 64 << 8);
    midi_keyboard(c.key | 64 << 8);
    EXPECT_FALSE(chord_open());
    if (c.shift_first) midi_keyboard(96);
    midi_keyboard(c.key);
    if (!c.shift_first) midi_keyboard(96);
    EXPECT_FALSE(chord_open());
    EXPECT_EQ(track_bytes(0), (Bytes{c.note, 64, 8, 12}));
  }
}

}  // namespace
}  // namespace stepstaff::test

namespace stepstaff::test {
namespace {

class LoopWithMidi : public MainLoop {
 protected:
  void SetUp() override {
    MainLoop::SetUp();
    connect_board();
  }
  void TearDown() override {
    AUTOPLAYF = 0;
    for (auto& p : Play) p.pointer = nullptr;
    MainLoop::TearDown();
  }
  std::vector<uint8_t> sent() const {
    std::vector<uint8_t> out;
    for (const auto& b : const_cast<LoopWithMidi*>(this)->sim().midi_log()) out.push_back(b.byte);
    return out;
  }
};

TEST_F(LoopWithMidi, ThruEchoesPlayedKeysOnTheTracksChannel) {
  Throu = 1;
  TCH[2] = 5;
  track(2);
  note_press(60, 0x50);
  note_release(60);
  EXPECT_EQ(sent(), (std::vector<uint8_t>{0x95, 0x3C, 0x50, 0x95, 0x3C, 0x00}));
  Throu = -2;
  sim().clear_midi_log();
  play({62});
  EXPECT_TRUE(sent().empty());
}

// The pass that ends a chord shows the bar it leads into before the loop
// waits for input: on the host the wait lasts until the next key, and the
// read-out would stay on the old bar until then. Here the wait is 80 ms, and
// each look comes 5 ms after the release.
TEST_F(LoopWithMidi, TheBarReadOutFollowsEachChordBeforeTheLoopWaits) {
  phrase_report(1);
  Loop.phrase_num = 1;
  std::vector<std::string> shown, due;
  uint64_t t = sim().now_us() + 100'000;
  for (int i = 0; i < 10; ++i, t += 300'000) {  // ten eighths: into bar 2
    sim().schedule(t, [this] { sim().inject_midi({0x90, 60, 0x40, 0x90, 64, 0x40}); });
    sim().schedule(t + 80'000, [this] { sim().inject_midi({0x80, 60, 0x00, 0x80, 64, 0x00}); });
    sim().schedule(t + 85'000, [this, &shown, &due] {
      shown.push_back(row(1).substr(67, 7));
      char want[16];
      std::snprintf(want, sizeof want, "Phs %3d", static_cast<int>(Tonty * 6 / (Division * Beat)) + 1);
      due.push_back(want);
    });
  }
  sim().schedule(t + 1'000'000, [] {});
  while (sim().pending_events() > 1) loop_pass();
  EXPECT_EQ(shown, due);
  ASSERT_FALSE(due.empty());
  EXPECT_NE(due.back(), "Phs   1");  // the chords crossed a bar line
}

TEST_F(LoopWithMidi, F4SwitchesMidiNoteInputOff) {
  script("key f4\nwait 200\nmidi 90 3C 40\nwait 200\nmidi 80 3C 00\nwait 500\n");
  passes_until(1500);
  EXPECT_EQ(EDITF, -2);
  EXPECT_TRUE(track_bytes(0).empty());
  script("key f4\nwait 200\nmidi 90 3C 40\nwait 200\nmidi 80 3C 00\nwait 500\n");
  passes_until(3000);
  EXPECT_EQ(EDITF, 1);
  EXPECT_EQ(track_bytes(0), (Bytes{0x3C, 0x40, 0x08, 0x0C}));
}

TEST_F(LoopWithMidi, DuringPlaybackLowKeysPickAChannelForProgramChanges) {
  AUTOPLAYF = 1;
  EXPECT_EQ(key_opelation(37, 64), 0xFF);
  EXPECT_EQ(Sfc, 1);
  EXPECT_EQ(key_opelation(50, 64), 0xFF);
  EXPECT_EQ(sent(), (std::vector<uint8_t>{0xC1, 0x0B}));
  EXPECT_EQ(key_opelation(37, 0), 0xFF);
  EXPECT_EQ(Sfc, 0xFF);
  EXPECT_EQ(key_opelation(50, 64), 50);
}

TEST_F(LoopWithMidi, AStartByteStartsNoPlaybackWhileTheProgramIsTheClockMaster) {
  SYNC = 1;
  midi_keyboard(0x00FA);
  EXPECT_EQ(AUTOPLAYF, 0);
  SYNC = -2;
}

TEST_F(LoopWithMidi, TheCursorFollowsPlayback) {
  quarters(0, 40);
  AUTOPLAYF = 1;
  sim().schedule(10'000'000, [] {});
  // Playing inside the page, a position ahead: one step forward.
  get_curd(48, 0);
  Play[0].pointer = Cp.curd;
  loop_pass();
  EXPECT_EQ(Tonty, 24u);
  // More than a page ahead: the next page.
  get_curd(200, 0);
  Play[0].pointer = Cp.curd;
  loop_pass();
  EXPECT_EQ(Top, 144u);
  // Far ahead: the page starts a bar before the bar being played.
  get_curd(720, 0);
  Play[0].pointer = Cp.curd;
  loop_pass();
  EXPECT_EQ(Top, 576u);  // bar 8 is played, bar 7 starts at 576
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(LoopWithMidi, HomeJumpsToThePlaybackPositionButNotInTheFirstBar) {
  quarters(0, 40);
  get_curd(72, 0);
  Play[0].pointer = Cp.curd;
  breakpoint_jump();
  EXPECT_EQ(Top, 0u);
  get_curd(500, 0);
  Play[0].pointer = Cp.curd;
  breakpoint_jump();
  EXPECT_EQ(Top, 384u);
  EXPECT_EQ(Tonty, 384u);
}

}  // namespace
}  // namespace stepstaff::test

namespace stepstaff::test {
namespace {

TEST_F(LoopWithMidi, QuittingDuringPlaybackStopsItBeforeTheSongGoes) {
  quarters(0, 40);
  auto_play(1);
  ASSERT_NE(AUTOPLAYF, 0);
  sim().advance_ms(200);
  EXPECT_THROW(endp(), platform::SimExit);
  EXPECT_TRUE(sim().timer().masked());
  EXPECT_EQ(CURD_TOP, nullptr);
  sim().advance_ms(200);  // no tick runs on the released block
}

}  // namespace
}  // namespace stepstaff::test

namespace stepstaff::test {
namespace {

TEST_F(MainLoop, KClearsPrintedTextButKeepsLabelsAndReadouts) {
  set_specialkey(0);
  channel_report();
  platform::con::gotoxy(4, 10);
  platform::con::cputs("diagnostic");
  script("key k\n");
  passes_until(500);
  EXPECT_EQ(row(9).find("diagnostic"), std::string::npos);
  EXPECT_EQ(row(0).rfind(" load", 0), 0u);
  EXPECT_NE(row(1).find("Trk  1"), std::string::npos);
}

}  // namespace
}  // namespace stepstaff::test

namespace stepstaff::test {
namespace {

TEST_F(MainLoop, AHeldCtrlCommandRunsOnce) {
  uint8_t kp9 = *platform::scan_code_of("kp9");
  sim().schedule(0, [this] { sim().key_down(platform::scan::kCtrlKey); });
  sim().schedule(100'000, [this, kp9] { sim().key_down(kp9); });
  sim().schedule(3'000'000, [this, kp9] {
    sim().key_up(kp9);
    sim().key_up(platform::scan::kCtrlKey);
  });
  passes_until(4000);
  EXPECT_EQ(Loop.dispatches, 1u);
}

}  // namespace
}  // namespace stepstaff::test

namespace stepstaff::test {
namespace {

TEST_F(MainLoop, MouseEventsDoNotWaitForALaterDialog) {
  Mousef = 1;
  INIT_MOUSE();
  script("click left 300 200\nclick left 310 210\nwait 500\n");
  passes_until(1500);
  EXPECT_EQ(mouse_waiting(), 0);
  CLOSE_MOUSE();
  Mousef = -2;
}

}  // namespace
}  // namespace stepstaff::test
