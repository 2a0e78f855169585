// CTRL+S and CTRL+R through the main loop: the repeat records they put in or
// take out, where they go, and what an abandoned or refused count leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/editor_fixture.h"

namespace stepstaff::test {
namespace {


class RepeatMarks : public EditorTest {
 protected:
  void run(const std::string& keys) { run_script(keys); }
};

constexpr const char* kTwo = "3C 64 10 18 3C 64 10 18";

struct RepeatCase {
  const char* name;
  uint32_t tick;       // cursor position in two quarters
  const char* keys;
  const char* bytes;   // track 0 afterwards
};

const RepeatCase kCases[] = {
    {"start", 0, "key ctrl+s", "F5 01 00 00 3C 64 10 18 3C 64 10 18"},
    {"start twice restores the bytes", 0, "key ctrl+s\nkey ctrl+s", kTwo},
    {"end count 2", 0, "key ctrl+r\ntype 2\\r", "3C 64 10 18 F4 02 02 00 3C 64 10 18"},
    {"end count 255 kept", 0, "key ctrl+r\ntype 255\\r", "3C 64 10 18 F4 FF FF 00 3C 64 10 18"},
    {"end count 1 kept", 0, "key ctrl+r\ntype 1\\r", "3C 64 10 18 F4 01 01 00 3C 64 10 18"},
    {"end empty", 0, "key ctrl+r\ntype \\r", kTwo},
    {"end ESC", 0, "key ctrl+r\ntype 7\\e", kTwo},
    {"end 0 refused", 0, "key ctrl+r\ntype 0\\r\nwait 300\nkey enter", kTwo},
    {"end 256 refused", 0, "key ctrl+r\ntype 256\\r\nwait 300\nkey enter", kTwo},
    {"end 300 refused", 0, "key ctrl+r\ntype 300\\r\nwait 300\nkey enter", kTwo},
    {"end too large for the field", 0, "key ctrl+r\ntype 40000\\r\nwait 300\nkey enter", kTwo},
    {"end on the last note", 24, "key ctrl+r\ntype 3\\r", "3C 64 10 18 3C 64 10 18 F4 03 03 00"},
    {"end set and taken out again", 0, "key ctrl+r\ntype 4\\r\nkey ctrl+r", kTwo},
};

TEST_F(RepeatMarks, EachKeyWritesExactlyItsRecordOrNothing) {
  for (const RepeatCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    quarters(0, 2);
    cursor_at(0, c.tick);
    run(std::string(c.keys) + "\n");
    EXPECT_EQ(hex(track_bytes(0)), c.bytes);
    EXPECT_EQ(*end_of_track(0), kEndOfTrack);
    // No dialog, notice or menu is left on screen.
    for (int r = 3; r < 24; ++r)
      EXPECT_EQ(row(r).find("Repeat"), std::string::npos) << r << ": " << row(r);
    EXPECT_TRUE(page_is_as_drawn_afresh());
  }
}

TEST_F(RepeatMarks, AnExistingEndIsRemovedWithoutAsking) {
  append(0, {60, 100, 16, 24, 0xF4, 2, 2, 0, 60, 100, 16, 24});
  cursor_at(0, 0);
  bool* asked = shown_at(300, "How many times");
  run("key ctrl+r\n");
  EXPECT_FALSE(*asked);
  EXPECT_EQ(hex(track_bytes(0)), kTwo);
}

TEST_F(RepeatMarks, TheCountDialogAsksAndARefusedCountIsTold) {
  quarters(0, 2);
  cursor_at(0, 0);
  bool* asked = shown_at(300, "Repeat :How many times");
  bool* told = shown_at(2500, "1 to 255");
  run("key ctrl+r\nwait 600\ntype 300\\r\nwait 3000\nkey enter\n");
  EXPECT_TRUE(*asked);
  EXPECT_TRUE(*told);
  EXPECT_EQ(hex(track_bytes(0)), kTwo);
}

TEST_F(RepeatMarks, TheMarksAreDrawnWithTheirDots) {
  quarters(0, 2);
  cursor_at(0, 0);
  run("key ctrl+s\nkey ctrl+r\ntype 2\\r\n");
  EXPECT_EQ(hex(track_bytes(0)), "F5 01 00 00 3C 64 10 18 F4 02 02 00 3C 64 10 18");
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

}  // namespace
}  // namespace stepstaff::test
