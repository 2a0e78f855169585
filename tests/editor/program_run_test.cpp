#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "editor/config.h"
#include "editor/editor_fixture.h"
#include "support/working_folder.h"
#include "editor/options.h"
#include "editor/startup.h"
#include "midi/midi_driver.h"
#include "platform/machine.h"
#include "platform/pointer.h"
#include "screen/mouse_driver.h"
#include "song/note_value.h"
#include "song/track.h"

namespace stepstaff::test {
namespace {

// The whole program in this process, so its globals can be looked at.
class ProgramRun : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    folder_.emplace();
    dir_ = folder_->path();
  }
  void TearDown() override {
    folder_.reset();
    platform::set_quit_handler(nullptr);
    EditorTest::TearDown();
  }
  // Runs main until the machine ends it; the exit code.
  int run_main(std::vector<std::string> args) {
    args.insert(args.begin(), "stepstaff");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    try {
      stepstaff::main(static_cast<int>(argv.size()), argv.data());
    } catch (const platform::SimExit& e) {
      return e.code;
    }
    return -1;
  }
  std::optional<WorkingFolder> folder_;
  std::filesystem::path dir_;
};

// A format-1 file of 16 tracks, each of notes quarter notes (delta 0x18),
// the note-offs as note-ons of velocity 0 in running status.
std::string smf_of_full_tracks(int notes) {
  std::string file("MThd\0\0\0\6\0\1\0\x10\0\x18", 14);
  for (int t = 0; t < 16; ++t) {
    std::string ev;
    for (int i = 0; i < notes; ++i) ev += std::string("\x00\x90\x3C\x40\x18\x3C\x00", 7);
    ev += std::string("\x00\xFF\x2F\x00", 4);
    const size_t n = ev.size();
    file += "MTrk" + std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)} + ev;
  }
  return file;
}

TEST_F(ProgramRun, AFileOf16NearlyFullTracksLoadsAtStartUp) {
  // 8,000 notes a track: 32 KB of records each, 512 KB in all, twice what
  // a 256 KB block holds.
  {
    std::ofstream f(dir_ / "big.mid", std::ios::binary);
    f << smf_of_full_tracks(8000);
  }
  script("wait 2000\nkey down\nkey down\nkey enter\nwait 3000\nkey grph+q\n");
  long used = 0, size = 0;
  sim().schedule(4'900'000, [&] {
    for (long w : Data_width) used += w;
    size = Buffer_size;
  });
  EXPECT_EQ(run_main({}), 0);
  EXPECT_GE(used, 16L * 8000 * 4);
  EXPECT_LE(used + 17, size);
}

TEST_F(ProgramRun, ClosingTheWindowShutsDownLikeGrphQ) {
  script("wait 2000\nkey esc\nwait 500\n");
  sim().schedule(3'000'000, [] { platform::request_quit(); });
  EXPECT_EQ(run_main({}), 0);
  EXPECT_EQ(row(0).rfind("1 2 3 4 5 6 7 8 9 10 11 ", 0), 0u) << row(0);
  EXPECT_EQ(CURD_TOP, nullptr);
  EXPECT_EQ(MIDI_IF, 2);
}

TEST_F(ProgramRun, TheSongBlockHolds16FullTracksAndTheTemplateIsAnEighth) {
  script("wait 2000\nkey esc\nwait 500\nkey grph+q\n");
  long size = 0;
  ONP cur;
  int width = 0;
  sim().schedule(2'600'000, [&] {
    size = Buffer_size;
    cur = Cur;
    width = Width;
  });
  EXPECT_EQ(run_main({}), 0);
  EXPECT_EQ(size, 16 * 65520 + 1);
  EXPECT_EQ(width, 144);
  EXPECT_EQ(cur.st, 12);
  EXPECT_EQ(cur.gt, 8);
  EXPECT_EQ(cur.level, 100);
  EXPECT_EQ(cur.onp, 6);
}

TEST_F(ProgramRun, StartUpLettersAndConfiguration) {
  struct Case {
    std::vector<std::string> args;
    const char* config;  // null: no MCONFIG.MS
    int color, mousef, midi_if;
    uint8_t mctrl;
  };
  const Case cases[] = {
      {{"r", "m", "c"}, nullptr, 1, -2, 1, 96},
      {{"c", "w"}, "", 1, 1, 2, 0xFF},
      {{"w"}, "\x3C", 3, 1, 2, 0x3C},
      {{"-r"}, nullptr, 2, 1, 2, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::filesystem::remove(kConfigFile);
    if (c.config) {
      std::FILE* f = std::fopen(kConfigFile, "wb");
      std::fputs(c.config, f);
      std::fclose(f);
    }
    reset_config();
    reset_midi_driver();
    int mousef = 0, midi_if = -1;
    script("wait 2000\nkey esc\nwait 500\nkey grph+q\n");
    sim().schedule(sim().now_us() + 2'600'000, [&] {
      mousef = Mousef;
      midi_if = MIDI_IF;
    });
    EXPECT_EQ(run_main(c.args), 0);
    EXPECT_EQ(Color, c.color);
    EXPECT_EQ(mousef, c.mousef);
    EXPECT_EQ(midi_if, c.midi_if);
    EXPECT_EQ(MCTRL, c.mctrl);
  }
}

TEST_F(ProgramRun, WithoutMouseAndMidiTheEditorSaysSoAndRunsOn) {
  platform::pointer().set_present(false);
  sim().sim_board().set_present(false);
  std::string marks;
  int mousef = 0, midi_if = -1;
  sim().schedule(3'000'000, [&] { marks = row(0) + row(1); });
  sim().schedule(4'600'000, [&] {
    mousef = Mousef;
    midi_if = MIDI_IF;
  });
  // The board's time to answer and the two messages' pauses come before
  // the selector.
  script("wait 4000\nkey esc\nwait 1000\nkey grph+q\n");
  EXPECT_EQ(run_main({}), 0);
  EXPECT_NE(marks.find("マウスドライバーが無いのでマウスは使用出来ません"), std::string::npos) << marks;
  EXPECT_NE(marks.find("ＭＩＤＩインターフェイスがありません"), std::string::npos) << marks;
  EXPECT_EQ(mousef, -2);
  EXPECT_EQ(midi_if, 0);
}

}  // namespace
}  // namespace stepstaff::test
