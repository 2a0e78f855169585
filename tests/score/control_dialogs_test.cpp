// The CTRL dialogs through the main loop: the bytes they put into the track,
// where they put them, and what an abandoned or refused dialog leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "editor/editor_fixture.h"
#include "editor/text_box.h"
#include "score/control_dialogs.h"
#include "screen/mouse_driver.h"

namespace stepstaff::test {
namespace {


class ControlDialogs : public EditorTest {
 protected:
  void run(const std::string& keys) { run_script(keys); }
};

struct EntryCase {
  const char* name;
  const char* keys;      // script after the CTRL key
  const char* ctrl_key;  // "ctrl+v"
  const char* bytes;     // what the empty track then holds
};

// "\r" Enter, "\e" ESC in a typed line.
const EntryCase kEntries[] = {
    {"volume 0, step empty", "type 0\\r\ntype \\r", "ctrl+v", "B0 07 00 00"},
    {"program 127", "type 127\\r\ntype \\r", "ctrl+p", "C0 7F 00 00"},
    {"program 128 asks no step", "type 128\\r\ntype 5\\r", "ctrl+p", ""},
    {"value ESC", "type 5\\e\ntype \\r", "ctrl+v", ""},
    {"value empty", "type \\r\ntype \\r", "ctrl+v", ""},
    {"value too large for the field", "type 40000\\r\ntype \\r", "ctrl+d", ""},
    {"step ESC gives 0", "type 64\\r\ntype 12\\e", "ctrl+v", "B0 07 40 00"},
    {"step 128", "type 1\\r\ntype 128\\r", "ctrl+h", "B0 02 01 81 00"},
    {"step 300", "type 2\\r\ntype 300\\r", "ctrl+f", "B0 04 02 82 2C"},
    {"largest step", "type 3\\r\ntype 268435455\\r", "ctrl+o", "B0 05 03 FF FF FF 7F"},
    {"step beyond four groups", "type 3\\r\ntype 268435456\\r", "ctrl+o", ""},
    {"step overflow", "type 3\\r\ntype 2147483648\\r", "ctrl+o", ""},
    {"modulation", "type 9\\r\ntype \\r", "ctrl+d", "B0 01 09 00"},
    {"channel pressure", "type 100\\r\ntype 24\\r", "ctrl+l", "D0 64 00 18"},
    {"bend centre", "type 8192\\r\ntype \\r", "ctrl+b", "E0 00 40 00"},
    {"bend top", "type 16383\\r\ntype \\r", "ctrl+b", "E0 7F 7F 00"},
    {"bend bottom", "type 0\\r\ntype \\r", "ctrl+b", "E0 00 00 00"},
    {"bend low bits", "type 200\\r\ntype \\r", "ctrl+b", "E0 48 01 00"},
    {"bend 16384", "type 16384\\r\ntype \\r", "ctrl+b", ""},
    {"tempo 120", "type 120\\r\ntype \\r", "ctrl+t", "FF 51 03 07 A1 20 FF 06 00 00"},
    {"tempo 399", "type 399\\r\ntype 96\\r", "ctrl+t", "FF 51 03 02 4B 67 FF 06 00 60"},
    {"tempo 400", "type 400\\r\ntype \\r", "ctrl+t", ""},
    {"tempo 0", "type 0\\r\ntype \\r", "ctrl+t", ""},
    {"tempo empty", "type \\r\ntype \\r", "ctrl+t", ""},
    {"exclusive 43 10", "type 4310\\r\ntype \\r", "ctrl+e", "F0 03 43 10 F7 F0 05 00 00"},
    {"exclusive lone digit dropped", "type 7e7\\r\ntype 2\\r", "ctrl+e", "F0 02 7E F7 F0 04 00 02"},
    {"exclusive empty", "type \\r\ntype \\r", "ctrl+e", ""},
    {"exclusive ESC", "type 43\\e\ntype \\r", "ctrl+e", ""},
    {"text type 3", "key down\nkey down\nkey enter\ntype abc\\r\ntype \\r", "ctrl+x",
     "FF 03 03 61 62 63 FF 06 00 00"},
    {"text type 1 at once", "key enter\ntype x\\r\ntype 5\\r", "ctrl+x", "FF 01 01 78 FF 04 00 05"},
    {"text up on line 1 stays", "key up\nkey enter\ntype q\\r\ntype \\r", "ctrl+x",
     "FF 01 01 71 FF 04 00 00"},
    {"text down on line 7 stays",
     "key down\nkey down\nkey down\nkey down\nkey down\nkey down\nkey down\nkey down\nkey enter\n"
     "type z\\r\ntype \\r",
     "ctrl+x", "FF 07 01 7A FF 04 00 00"},
    {"text list ESC", "key esc\ntype abc\\r\ntype \\r", "ctrl+x", ""},
    {"text empty", "key enter\ntype \\r\ntype \\r", "ctrl+x", ""},
    {"text step overflow", "key enter\ntype a\\r\ntype 999999999999\\r", "ctrl+x", ""},
    {"switch line 3", "key down\nkey down\nkey down\nkey enter", "ctrl+w", "B0 0A 7F 00"},
    {"switch down past the last line stays",
     "key down\nkey down\nkey down\nkey down\nkey down\nkey down\nkey down\nkey down\nkey down\n"
     "key down\nkey down\nkey down\nkey down\nkey down\nkey down\nkey enter",
     "ctrl+w", "B0 45 00 00"},
    {"switch up to the title", "key down\nkey up\nkey enter", "ctrl+w", ""},
    {"switch ignores ESC", "key esc\nkey down\nkey enter", "ctrl+w", "B0 0A 40 00"},
    {"switch Enter with none", "key enter\nkey down\nkey enter", "ctrl+w", ""},
};

TEST_F(ControlDialogs, EachEntryWritesExactlyItsRecordOrNothing) {
  for (const EntryCase& c : kEntries) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    run(std::string("key ") + c.ctrl_key + "\n" + c.keys + "\n");
    EXPECT_EQ(hex(track_bytes(0)), c.bytes);
    EXPECT_EQ(Curd, get_topcurd(0));
    EXPECT_EQ(Tonty, 0u);
    // No dialog or menu is left on screen.
    for (int r = 3; r < 24; ++r) EXPECT_EQ(row(r).find_first_not_of(' '), std::string::npos) << r;
  }
}

TEST_F(ControlDialogs, ProgramValue128ClosesBeforeTheStepIsAsked) {
  bool* asked = shown_at(1500, "step=0");
  run("key ctrl+p\ntype 128\\r\nwait 1000\ntype \\r\n");
  EXPECT_FALSE(*asked);
  EXPECT_EQ(track_bytes(0).size(), 0u);
}

TEST_F(ControlDialogs, TempoOutOfRangeStillAsksForTheStep) {
  bool* asked = shown_at(1500, "step=0");
  run("key ctrl+t\ntype 400\\r\nwait 1000\ntype \\r\n");
  EXPECT_TRUE(*asked);
  EXPECT_EQ(track_bytes(0).size(), 0u);
}

TEST_F(ControlDialogs, AtTheEndOfATrackTheRecordIsAppended) {
  append(0, {60, 100, 16, 24});
  cursor_at(0, 24);
  ASSERT_EQ(*Curd, kEndOfTrack);
  run("key ctrl+v\ntype 100\\r\ntype \\r\n");
  EXPECT_EQ(hex(track_bytes(0)), "3C 64 10 18 B0 07 64 00");
  EXPECT_EQ(Curd, get_topcurd(0) + 4);
  EXPECT_EQ(*track_end(0), kEndOfTrack);
}

TEST_F(ControlDialogs, ARecordAtTheEndBehindAZeroStepControlKeepsTheCursorOnItsPosition) {
  append(0, {60, 100, 16, 24, 0xB0, 7, 100, 0});
  cursor_at(0, 24);
  run("key right\n");
  ASSERT_EQ(*Curd, kEndOfTrack);
  ASSERT_EQ(Tonty, 24u);
  run("key ctrl+p\ntype 5\\r\ntype 3\\r\n");
  EXPECT_EQ(hex(track_bytes(0)), "3C 64 10 18 B0 07 64 00 C0 05 00 03");
  EXPECT_EQ(Curd, get_topcurd(0) + 4);
  EXPECT_EQ(get_tonty(Curd), Tonty);
}

TEST_F(ControlDialogs, AnAreaCopiedBehindAZeroStepControlAtTheEndKeepsTheCursorOnItsPosition) {
  append(0, {60, 100, 16, 24, 0xB0, 7, 100, 0});
  S_marker = get_topcurd(0);
  E_marker = get_topcurd(0) + 4;
  cursor_at(0, 24);
  run("key right\nkey grph+c\n");
  EXPECT_EQ(hex(track_bytes(0)), "3C 64 10 18 B0 07 64 00 3C 64 10 18");
  EXPECT_EQ(Curd, get_topcurd(0) + 4);
  EXPECT_EQ(get_tonty(Curd), Tonty);
}

TEST_F(ControlDialogs, ControlsGoAfterTheLeadingMetaRecordsAndTempoAtTheCursor) {
  const Bytes meta = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0x06, 0x00, 0x00};
  append(0, meta);
  append(0, {60, 100, 16, 24});
  cursor_at(0, 0);
  run("key ctrl+p\ntype 5\\r\ntype \\r\n");
  EXPECT_EQ(hex(track_bytes(0)), hex(meta) + " C0 05 00 00 3C 64 10 18");
  run("key ctrl+t\ntype 60\\r\ntype \\r\n");
  EXPECT_EQ(hex(track_bytes(0)),
            "FF 51 03 0F 42 40 FF 06 00 00 " + hex(meta) + " C0 05 00 00 3C 64 10 18");
}

TEST_F(ControlDialogs, AStepDelaysTheCursorRecordAndWhatFollows) {
  quarters(0, 2);
  cursor_at(0, 24);
  run("key ctrl+v\ntype 90\\r\ntype 12\\r\n");
  EXPECT_EQ(hex(track_bytes(0)), "3C 64 10 18 B0 07 5A 0C 3C 64 10 18");
  EXPECT_EQ(get_tonty(end_of_track(0) - 4), 36u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(ControlDialogs, TextStopsTakingCharactersAt99) {
  std::string typed(120, 'k');
  run("key ctrl+x\nkey enter\ntype " + typed + "\\r\ntype \\r\n");
  Bytes b = track_bytes(0);
  ASSERT_EQ(b.size(), 3u + 99 + 4);
  EXPECT_EQ(b[2], 99);
  EXPECT_EQ(Bytes(b.end() - 4, b.end()), (Bytes{0xFF, 102, 0x00, 0x00}));
}

class ControlDialogsWithMouse : public ControlDialogs {
 protected:
  void SetUp() override {
    ControlDialogs::SetUp();
    ASSERT_EQ(INIT_MOUSE(), -1);
    Mousef = 1;
  }
  void TearDown() override {
    Mousef = -2;
    ControlDialogs::TearDown();
  }
};

// Both lists start at row 4: line n lies at y 48 + 16 n.
TEST_F(ControlDialogsWithMouse, AButtonPressOnALineChoosesItAndOnTheTitleRowNothing) {
  struct Case {
    const char* keys;
    const char* bytes;
  } cases[] = {
      {"key ctrl+w\nwait 300\nmouse 200 104\nwait 100\nclick left 200 104\n", "B0 0A 7F 00"},
      {"key ctrl+w\nwait 300\nmouse 200 104\nwait 100\nmouse 200 56\nwait 100\nclick right 200 56\n", ""},
      {"key ctrl+x\nwait 300\nmouse 200 104\nwait 100\nclick left 200 104\ntype abc\\r\ntype \\r\n",
       "FF 03 03 61 62 63 FF 06 00 00"},
      {"key ctrl+x\nwait 300\nmouse 200 104\nwait 100\nmouse 200 56\nwait 100\nclick left 200 56\n"
       "type abc\\r\ntype \\r\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    run(c.keys);
    EXPECT_EQ(hex(track_bytes(0)), c.bytes);
  }
}

int Reports = 0;
void count_report() {
  ++Reports;
  no_room_message();
}

TEST_F(ControlDialogs, ARecordThatDoesNotFitIsRefusedWithNoRoom) {
  struct Case {
    const char* keys;
    int record_bytes;
  } cases[] = {
      {"key ctrl+v\ntype 100\\r\ntype \\r\n", 4},
      {"key ctrl+t\ntype 100\\r\ntype \\r\n", 10},
      {"key ctrl+e\ntype 431020\\r\ntype \\r\n", 10},
      {"key ctrl+x\nkey enter\ntype abcd\\r\ntype \\r\n", 11},
      {"key ctrl+w\nkey down\nkey enter\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    No_room_report = count_report;
    Reports = 0;
    // A block with room for one byte less than the record (and the room kept
    // for a first save's set-up records).
    new_song(17 + kSetUpRecordBytes + 8 + c.record_bytes - 1);
    append(1, {60, 100, 16, 2, 60, 100, 16, 2});
    cursor_at(0, 0);
    std::vector<uint8_t> before(CURD_TOP, CURD_TOP + Buffer_size);
    run(c.keys);
    EXPECT_EQ(Reports, 1);
    EXPECT_EQ(std::vector<uint8_t>(CURD_TOP, CURD_TOP + Buffer_size), before);
  }
}

}  // namespace
}  // namespace stepstaff::test
