// What reaches the editor's loop from the keyboard and the MIDI input around
// dialogs, partial messages, bursts and slaved playback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "support/working_folder.h"
#include "editor/main_loop.h"
#include "editor/startup.h"
#include "files/song_save.h"
#include "platform/machine.h"
#include "midi/midi_driver.h"
#include "midi/playback.h"
#include "midi/playback_state.h"
#include "platform/keyboard.h"
#include "platform/sim_machine.h"

namespace stepstaff::test {
namespace {

class LoopInput : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    folder_.emplace();
    dir_ = folder_->path();
    connect_board();
  }
  void TearDown() override {
    if (AUTOPLAYF != 0) auto_play(0);
    for (auto& p : Play) p.pointer = nullptr;
    File_name[0] = 0;
    folder_.reset();
    EditorTest::TearDown();
  }
  // Runs passes until virtual time reaches ms. False when the loop stopped
  // letting time pass (a pass that never waits spins for ever).
  bool passes_until(uint64_t ms) {
    sim().schedule((ms + 1000) * 1000, [] {});  // so idle waits are never starved
    for (int passes = 0; sim().now_us() < ms * 1000; ++passes) {
      if (passes > 100000) return false;
      loop_pass();
    }
    return true;
  }
  std::string file(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<uint8_t> sent() {
    std::vector<uint8_t> out;
    for (const auto& b : sim().midi_log()) out.push_back(b.byte);
    return out;
  }
  std::optional<WorkingFolder> folder_;
  std::filesystem::path dir_;
};

// ---- partial messages ---------------------------------------------------

struct Partial {
  const char* name;
  const char* bytes;  // script lines that leave a byte waiting for its partner
};

class PartialMessage : public LoopInput, public ::testing::WithParamInterface<Partial> {};

TEST_P(PartialMessage, TheLoopKeepsWaitingAndAnswersKeys) {
  script(std::string("wait 100\n") + GetParam().bytes + "wait 500\nkey n\nwait 500\n");
  ASSERT_TRUE(passes_until(3000)) << "virtual time stopped at " << sim().now_us() << " us";
  EXPECT_EQ(Cur.onp, 4) << "N chose the quarter note";
}

const Partial kPartials[] = {
    {"VelocityNotYetArrived", "midi 90 3C\n"},
    {"StrayDataByteAfterACompleteMessage", "midi 90 3C 40\nwait 100\nmidi 80 3C 00 3E\n"},
};
INSTANTIATE_TEST_SUITE_P(Loop, PartialMessage, ::testing::ValuesIn(kPartials),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- keys that answer a dialog --------------------------------------------

struct Answer {
  const char* name;
  const char* key;
  int hold_ms;
};

class DialogAnswer : public LoopInput, public ::testing::WithParamInterface<Answer> {};

// f2 on a song with a file name asks "over write (y) rename (r) "; any other
// key only cancels the save.
TEST_P(DialogAnswer, TheKeyThatAnswersIsNotAlsoAnEditorCommand) {
  quarters(0, 4);
  cursor_at(0, 96);
  std::snprintf(File_name, kFileNameSize, "song.mid");
  std::ofstream(dir_ / "song.mid") << "old";
  const Bytes before = track_bytes(0);
  const int onp = Cur.onp;
  const auto key = platform::scan_code_of(GetParam().key);
  ASSERT_TRUE(key);
  sim().schedule_keys(100'000, "f2");
  sim().schedule_key(600'000, *key, {}, GetParam().hold_ms);
  ASSERT_TRUE(passes_until(4000));
  EXPECT_EQ(file("song.mid"), "old");
  EXPECT_EQ(track_bytes(0), before) << "no note deleted";
  EXPECT_EQ(Cur.onp, onp) << "the length kept";
}

const Answer kAnswers[] = {
    {"N", "n", 50},
    {"Backspace", "bs", 50},
    {"HeldN", "n", 1500},
    {"HeldBackspace", "bs", 1500},
};
INSTANTIATE_TEST_SUITE_P(Overwrite, DialogAnswer, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoopInput, BackspaceThatDismissesARefusedLoadDeletesNothing) {
  quarters(0, 4);
  cursor_at(0, 96);
  std::ofstream(dir_ / "bad.mid") << "not a song";
  const Bytes before = track_bytes(0);
  script("wait 100\nkey f1\nwait 300\nkey down\nwait 200\nkey down\nwait 200\nkey enter\nwait 500\n"
         "text t.txt\nkey bs\nwait 800\n");
  ASSERT_TRUE(passes_until(3000));
  EXPECT_NE(file("t.txt").find("can't"), std::string::npos) << file("t.txt");
  EXPECT_EQ(track_bytes(0), before);
}

TEST_F(LoopInput, AKeyPlayedWhileTheStartUpSelectorShowsIsNotEntered) {
  script("wait 2000\nmidi 90 3C 40\nwait 100\nmidi 80 3C 00\nwait 500\nkey esc\nwait 500\n"
         "midi 90 3E 40\nwait 100\nmidi 80 3E 00\nwait 500\nkey grph+q\nkey q\n");
  Bytes song;
  sim().schedule(3'900'000, [&] { song = track_bytes(0); });  // before GRPH+Q at 4 s
  char name[] = "stepstaff";
  char* argv[] = {name, nullptr};
  EXPECT_THROW(stepstaff::main(1, argv), platform::SimExit);
  platform::set_quit_handler(nullptr);
  EXPECT_EQ(song, (Bytes{0x3E, 0x40, 0x08, 0x0C})) << "only the key played in the editor";
}

TEST_F(LoopInput, KeysThatCameAfterTheDialogStillRun) {
  std::snprintf(File_name, kFileNameSize, "song.mid");
  std::ofstream(dir_ / "song.mid") << "old";
  script("wait 100\nkey f2\nwait 400\nkey n\nwait 400\nkey n\nwait 400\n");
  ASSERT_TRUE(passes_until(2000));
  EXPECT_EQ(Cur.onp, 4) << "the second N, pressed in the editor, ran";
}

TEST_F(LoopInput, AKeyPlayedWhileAMessageShowsIsNotEntered) {
  std::snprintf(File_name, kFileNameSize, "song.mid");
  std::ofstream(dir_ / "song.mid") << "old";
  script("wait 100\nkey f2\nwait 400\nmidi 90 3C 40\nwait 100\nmidi 80 3C 00\nwait 100\nkey n\n"
         "wait 500\nmidi 90 3E 40\nwait 100\nmidi 80 3E 00\nwait 500\n");
  ASSERT_TRUE(passes_until(3000));
  EXPECT_EQ(track_bytes(0), (Bytes{0x3E, 0x40, 0x08, 0x0C})) << "only the key played afterwards";
}

// ---- bursts -----------------------------------------------------------------

TEST_F(LoopInput, AHundredNotesAtOnceAreAllEntered) {
  MCTRL = 0xFF;  // no key shifts
  std::vector<uint8_t> burst;
  for (int n = 0; n < 100; ++n) burst.insert(burst.end(), {0x90, uint8_t(20 + n), 0x40});
  for (int n = 0; n < 100; ++n) burst.insert(burst.end(), {0x80, uint8_t(20 + n), 0x00});
  sim().schedule(100'000, [&] { sim().inject_midi(burst); });
  ASSERT_TRUE(passes_until(2000));
  EXPECT_EQ(track_bytes(0).size(), 400u);
  EXPECT_EQ(row(2).find(kMidiOverflowMessage), std::string::npos);
}

TEST_F(LoopInput, AnOverflowOfTheReceiveRingIsReported) {
  std::vector<uint8_t> flood{0xB0};
  for (int i = 0; i < kMidiBuffSize; ++i) flood.push_back(uint8_t(i % 128));
  sim().schedule(100'000, [&] { sim().inject_midi(flood); });
  ASSERT_TRUE(passes_until(1000));
  EXPECT_NE(row(2).find(kMidiOverflowMessage), std::string::npos) << row(2);
}

// ---- live program changes -------------------------------------------------

TEST_F(LoopInput, LiveProgramChangesGoOutWhileSlaved) {
  quarters(0, 40);
  script("wait 100\nmidi FA\nwait 300\nmidi 90 25 40\nwait 200\nmidi 90 32 40\nwait 200\n"
         "midi 80 32 00\nwait 200\nmidi 80 25 00\nwait 200\nmidi 90 3C 40\nwait 200\nmidi 80 3C 00\n"
         "wait 300\n");
  const Bytes before = track_bytes(0);
  ASSERT_TRUE(passes_until(2500));
  EXPECT_EQ(AUTOPLAYF, 4);
  const std::vector<uint8_t> out = sent();
  const std::vector<uint8_t> change{0xC1, 0x0B};
  EXPECT_NE(std::search(out.begin(), out.end(), change.begin(), change.end()), out.end());
  EXPECT_EQ(track_bytes(0), before) << "no note entered while playing";
}

TEST_F(LoopInput, DuringInternalPlaybackTheMidiInputIsOff) {
  quarters(0, 40);
  script("wait 100\nkey f6\nwait 900\nmidi 90 25 40\nwait 200\nmidi 90 32 40\nwait 200\n");
  ASSERT_TRUE(passes_until(2000));
  EXPECT_EQ(AUTOPLAYF, 1);
  const std::vector<uint8_t> out = sent();
  const std::vector<uint8_t> change{0xC1, 0x0B};
  EXPECT_EQ(std::search(out.begin(), out.end(), change.begin(), change.end()), out.end());
}

// ---- external sync ---------------------------------------------------------

std::string clocks(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "midi F8\nwait 20\n";
  return s;
}

size_t count_of(const std::vector<uint8_t>& out, uint8_t b) {
  return size_t(std::count(out.begin(), out.end(), b));
}

bool holds(const std::vector<uint8_t>& out, const std::vector<uint8_t>& part) {
  return std::search(out.begin(), out.end(), part.begin(), part.end()) != out.end();
}

TEST_F(LoopInput, AMasterStopSilencesEveryChannelAndGivesTheKeyboardBack) {
  quarters(0, 40);
  script("wait 100\nmidi FA\nwait 200\n" + clocks(10) + "midi FC\nwait 400\n");
  ASSERT_TRUE(passes_until(400));
  ASSERT_EQ(AUTOPLAYF, 4);
  ASSERT_TRUE(passes_until(1200));
  EXPECT_EQ(AUTOPLAYF, 0);
  const std::vector<uint8_t> out = sent();
  for (int n = 0; n < 16; ++n) {
    EXPECT_TRUE(holds(out, {uint8_t(0xC0 + n)})) << "program change " << n;
    EXPECT_TRUE(holds(out, {uint8_t(0xB0 + n), 123, 0})) << "all notes off " << n;
  }
  const size_t before = track_bytes(0).size();
  script("midi 90 3C 40\nwait 100\nmidi 80 3C 00\nwait 300\n");
  ASSERT_TRUE(passes_until(2000));
  EXPECT_EQ(track_bytes(0).size(), before + 4) << "the keyboard enters a note again";
}

TEST_F(LoopInput, StartAndContinueAreIgnoredWhilePlayingOrAsMaster) {
  struct Case {
    const char* name;
    int sync;
    const char* keys;
    int mode;  // AUTOPLAYF afterwards
  } cases[] = {
      {"start while the song plays", -2, "key f6\nwait 300\nmidi FA\nwait 300\n", 1},
      {"continue while the song plays", -2, "key f6\nwait 300\nmidi FB\nwait 300\n", 1},
      {"stop while the song plays", -2, "key f6\nwait 300\nmidi FC\nwait 300\n", 1},
      {"start as master", 1, "midi FA\nwait 300\n", 0},
      {"continue as master", 1, "midi FB\nwait 300\n", 0},
      {"start while stopped", -2, "midi FA\nwait 300\n", 4},
      {"continue while stopped", -2, "midi FB\nwait 300\n", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    quarters(0, 40);
    SYNC = c.sync;
    script(std::string("wait 100\n") + c.keys);
    ASSERT_TRUE(passes_until(900));
    EXPECT_EQ(AUTOPLAYF, c.mode);
    SYNC = -2;
  }
}

TEST_F(LoopInput, TheTempoKeysDoNothingWhileSlaved) {
  quarters(0, 40);
  const uint32_t tempo = Tempo;
  script("wait 100\nmidi FA\nwait 300\nkey shift+f6\nwait 300\nkey shift+f7\nwait 300\n");
  ASSERT_TRUE(passes_until(1300));
  EXPECT_EQ(AUTOPLAYF, 4);
  EXPECT_EQ(Tempo, tempo);
}

TEST_F(LoopInput, ContinueAfterAMasterStopResumesWhereItStoppedWithItsRepeatCounts) {
  append(0, {0xF5, 0x01, 0x00, 0x00});
  quarters(0, 2);
  append(0, {0xF4, 0x03, 0x03, 0x00});
  quarters(0, 4);
  const int clocks_per_quarter = 24;
  // Three quarters in: the section has played once and once more half way.
  script("wait 100\nmidi FA\nwait 200\n" + clocks(3 * clocks_per_quarter) + "midi FC\nwait 400\n");
  ASSERT_TRUE(passes_until(2500));
  ASSERT_EQ(AUTOPLAYF, 0);
  uint8_t* const stopped_at = Play[0].pointer;
  const uint8_t remaining = *(end_of_track(0) - 16 - 2);
  ASSERT_NE(stopped_at, nullptr);
  EXPECT_EQ(remaining, 2) << "one jump back taken";
  script("midi FB\nwait 300\n");
  ASSERT_TRUE(passes_until(3000));
  EXPECT_EQ(AUTOPLAYF, 5);
  EXPECT_EQ(Play[0].pointer.load(), stopped_at);
  EXPECT_EQ(*(end_of_track(0) - 16 - 2), remaining);
}

TEST_F(LoopInput, ASlaveKeepsTheScriptedMastersTimeToATickOverALongSong) {
  // Division 480: a clock is 20 ticks, and no step here is a multiple of it.
  new_song(262144);
  Division = 480;
  const uint8_t steps[] = {7, 13, 30};
  std::vector<std::pair<uint32_t, uint8_t>> notes;  // tick, pitch
  const uint32_t song_ticks = 64 * 4 * 480;
  for (uint32_t t = 0, i = 0; t + 30 < song_ticks; t += steps[i % 3], ++i) {
    append(0, {uint8_t(60 + 2 * (i % 3)), 100, 3, steps[i % 3]});
    notes.push_back({t, uint8_t(60 + 2 * (i % 3))});
  }
  // Start, then a clock every 20.8333 ms (120 beats a minute), to the us.
  const int clocks = int(song_ticks / 20) + 1;
  std::string lines = "wait 100\nmidi FA\n";
  for (int k = 1; k <= clocks; ++k) {
    const uint64_t gap = uint64_t(k) * 500000 / 24 - uint64_t(k - 1) * 500000 / 24;
    char wait[32];
    std::snprintf(wait, sizeof wait, "wait %llu.%03llu\n", static_cast<unsigned long long>(gap / 1000),
                  static_cast<unsigned long long>(gap % 1000));
    lines += std::string(wait) + "midi F8\n";
  }
  const uint64_t t0 = sim().now_us() + 100000;
  script(lines + "wait 500\n");
  ASSERT_TRUE(passes_until((t0 + uint64_t(clocks) * 500000 / 24) / 1000 + 200));
  EXPECT_EQ(AUTOPLAYF, 4);
  std::vector<uint64_t> played;
  const auto& log = sim().midi_log();
  for (size_t i = 0; i + 2 < log.size(); ++i)
    if (log[i].byte == 0x90 && log[i + 2].byte != 0) played.push_back(log[i].us), i += 2;
  ASSERT_EQ(played.size(), notes.size());
  const double tick_us = 500000.0 / 480;
  for (size_t i = 0; i < notes.size(); ++i) {
    if (notes[i].first <= 40) continue;  // before the second clock: no period yet
    const double late = double(played[i]) - (double(t0) + notes[i].first * tick_us);
    ASSERT_LT(std::abs(late), tick_us) << "the note at tick " << notes[i].first;
  }
}

TEST_F(LoopInput, AsMasterPlaybackSendsStartClocksStopAndContinue) {
  quarters(0, 40);
  SYNC = 1;
  script("wait 100\nkey f6\nwait 1000\nkey f6\nwait 300\nkey f7\nwait 500\nkey f7\nwait 300\n"
         "key f8\nwait 300\nkey f8\nwait 300\n");
  ASSERT_TRUE(passes_until(6000));
  SYNC = -2;
  const std::vector<uint8_t> out = sent();
  EXPECT_EQ(count_of(out, 0xFA), 1u);  // the current track alone sends no Start
  EXPECT_EQ(count_of(out, 0xFB), 1u);
  EXPECT_EQ(count_of(out, 0xFC), 3u);
  // Between Start and the first Stop, a clock every Division / 24 ticks.
  const auto& log = sim().midi_log();
  uint64_t t_start = 0, t_stop = 0;
  int clocks_sent = 0;
  for (const auto& b : log) {
    if (b.byte == 0xFA) t_start = b.us;
    if (b.byte == 0xF8 && t_start && !t_stop) ++clocks_sent;
    if (b.byte == 0xFC && !t_stop) t_stop = b.us;
  }
  ASSERT_LT(t_start, t_stop);
  const double expected = double(t_stop - t_start) * 24 / Tempo;
  EXPECT_NEAR(clocks_sent, expected, 1.5);
}

}  // namespace
}  // namespace stepstaff::test
