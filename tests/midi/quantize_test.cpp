// Quantize: the rounding of steps to the grid, the walk over a track, and
// the dialog driven by its keys and the mouse.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/editor_fixture.h"
#include "files/song_save.h"
#include "midi/quantize.h"
#include "screen/gdriver.h"
#include "screen/mouse_driver.h"
#include "song/record.h"
#include "support/python_script.h"

namespace stepstaff::test {
namespace {

Bytes note(uint8_t n, uint8_t level, uint16_t gt, uint32_t st) {
  ONP o;
  o.note = n, o.level = level, o.gt = gt, o.st = static_cast<int32_t>(st);
  uint8_t buf[8];
  return Bytes(buf, buf + encode_onp(o, buf));
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(QuantizeStep, RoundsUpOnlyAboveTheLimit) {
  struct Case {
    int grid;
    long step, want;
  } cases[] = {
      {12, 17, 12}, {12, 18, 24},  // remainders 5 and 6 against the limit 5
      {3, 4, 3},    {3, 5, 6},     // grid 3's limit is 1
      {12, 5, 0},   {24, 11, 0},   {24, 12, 24}, {48, 23, 0}, {48, 24, 48},
      {6, 2, 0},    {6, 3, 6},     {12, 24, 24}, {48, 120, 144}, {3, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(quantized_step(c.step, c.grid), c.want) << "grid " << c.grid << " step " << c.step;
  EXPECT_EQ(rounding_limit(3), 1);
  EXPECT_EQ(rounding_limit(48), 23);
}

class QuantizeTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    GMODE();
    Mousef = -2;
  }
  void TearDown() override {
    if (Mousef == 1) CLOSE_MOUSE();
    Mousef = -2;
    EditorTest::TearDown();
  }
  // A recorded-looking track: a chord played a little apart, a controller,
  // a rest and a step that grows to two bytes.
  void recorded_track() {
    append(0, cat({note(60, 64, 20, 17), note(64, 70, 19, 0), note(67, 70, 30, 18),
                   {0xB0, 7, 100, 5}, note(0x80, 0, 0, 4), note(62, 50, 200, 120), note(65, 50, 10, 5)}));
  }
  std::string shown_;
  void keys(const std::string& names) {
    std::string s, name;
    for (char c : names + " ") {
      if (c != ' ') {
        name += c;
      } else if (!name.empty()) {
        s += "key " + name + "\nwait 100\n";
        name.clear();
      }
    }
    script(s);
  }
};

TEST_F(QuantizeTest, NotesAndRestsGetRoundedStepsAndEverythingElseStays) {
  recorded_track();
  ASSERT_TRUE(quantize_track(0, 12));
  EXPECT_EQ(track_bytes(0), cat({note(60, 64, 20, 12), note(64, 70, 19, 0), note(67, 70, 30, 24),
                                 {0xB0, 7, 100, 5}, note(0x80, 0, 0, 0), note(62, 50, 200, 120),
                                 note(65, 50, 10, 0)}));
}

TEST_F(QuantizeTest, AStepUnderTheLimitJoinsTheNoteBeforeAsAChord) {
  append(0, cat({note(60, 64, 20, 2), note(64, 64, 20, 46)}));
  ASSERT_TRUE(quantize_track(0, 48));
  EXPECT_EQ(track_bytes(0), cat({note(60, 64, 20, 0), note(64, 64, 20, 48)}));
}

TEST_F(QuantizeTest, OnlyTheCurrentTrackIsQuantized) {
  recorded_track();
  append(1, note(60, 64, 20, 17));
  Ch = 1;
  keys("down down enter");
  qontazise();
  EXPECT_EQ(track_bytes(1), note(60, 64, 20, 18));
  EXPECT_EQ(track_bytes(0)[3], 17);
}

TEST_F(QuantizeTest, TheDialogsKeysChooseTheGridAndStartOrLeave) {
  struct Case {
    const char* keys;
    long first_step;  // the first note's 17 after the dialog
  } cases[] = {
      {"down down enter", 18},                 // grid 3
      {"right right down down enter", 12},     // grid 12
      {"right right right right right right down down enter", 0},  // stops at 48
      {"right left left down down enter", 18},  // back to 3, not below
      {"right right right down down enter", 24},
      {"down enter", 17},                      // Enter on line 1 changes nothing
      {"enter", 17},                           // nor on line 0
      {"right right down down esc", 17},
      {"down down up up up down enter", 18},    // up stops at line 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    new_song(65536);
    append(0, note(60, 64, 20, 17));
    sim().advance_ms(1000);
    keys(c.keys);
    qontazise();
    EXPECT_EQ(st_of(get_topcurd(0)), c.first_step);
  }
}

TEST_F(QuantizeTest, TheDialogShowsItsLinesAndTheGrid) {
  keys("right right");
  sim().schedule(sim().now_us() + 500000, [this] { shown_ = row(5) + "|" + row(6) + "|" + row(7); });
  script("wait 600\nkey esc\n");
  qontazise();
  EXPECT_NE(shown_.find("quantize"), std::string::npos) << shown_;
  EXPECT_NE(shown_.find("step =  12"), std::string::npos) << shown_;
  EXPECT_NE(shown_.find("start"), std::string::npos) << shown_;
}

TEST_F(QuantizeTest, TheMouseActsAsTheTableSays) {
  ASSERT_EQ(INIT_MOUSE(), -1);
  Mousef = 1;
  // The window's line l lies under pixel rows 16 (5 + l) onwards, from x 208.
  struct Case {
    const char* script;
    long first_step;
  } cases[] = {
      // Right on the step line doubles, left halves; a click on start starts.
      {"mouse 240 100\nwait 100\nclick right 240 100\nwait 100\nclick right 240 100\nwait 100\n"
       "mouse 240 116\nwait 100\nclick left 240 116\n", 12},
      {"mouse 240 100\nwait 100\nclick right 240 100\nwait 100\nclick left 240 100\nwait 100\n"
       "mouse 240 116\nwait 100\nclick right 240 116\n", 18},
      {"mouse 240 100\nwait 100\nclick right 240 100\nwait 100\nmouse 240 84\nwait 100\n"
       "click left 240 84\n", 17},  // the title line: leave
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    new_song(65536);
    append(0, note(60, 64, 20, 17));
    sim().advance_ms(1000);
    script(c.script);
    qontazise();
    EXPECT_EQ(st_of(get_topcurd(0)), c.first_step);
  }
}

TEST_F(QuantizeTest, TheSavedFileHoldsTheQuantizedTimes) {
  if (std::system("/usr/bin/python3 -c 'import mido' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mido";
  Division = 24;
  append(0, cat({note(60, 64, 10, 13), note(62, 64, 10, 11), note(64, 64, 10, 1), note(65, 64, 10, 23)}));
  ASSERT_TRUE(quantize_track(0, 12));
  const auto dir = std::filesystem::temp_directory_path() / ("stepstaff_quantize_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string err;
  ASSERT_TRUE(save_song((dir / "q.mid").string(), true, err)) << err;
  const std::string out = run_python(dir, "read.py", R"(
import mido
f = mido.MidiFile('q.mid')
for t in f.tracks:
    now = 0
    for m in t:
        now += m.time
        if m.type == 'note_on' and m.velocity > 0:
            print(m.note, now * 24 // f.ticks_per_beat)
)");
  std::filesystem::remove_all(dir);
  EXPECT_EQ(out, "60 0\n62 12\n64 24\n65 24\n");
}

}  // namespace
}  // namespace stepstaff::test
