// The track channel list, the program list and the song name through the
// main loop: what each key changes, what goes out, what lands in track 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/text_box.h"
#include "midi/playback.h"
#include "score/dialog_loop.h"
#include "score/track_dialogs.h"

namespace stepstaff::test {
namespace {

using TrackDialogs = DialogLoop;

struct ChannelCase {
  const char* name;
  int track, slot_before;  // the track's slot when the list opens
  const char* keys;        // after GRPH+T
  int slot_after;
};

const ChannelCase kChannelCases[] = {
    {"right", 0, 0, "down right esc", 1},
    {"left at slot 0 stays", 0, 0, "down left enter", 0},
    {"left", 2, 7, "down down down left esc", 6},
    {"right at slot 15 stays", 0, 15, "down right esc", 15},
    {"right on a muted track stays", 0, 255, "down right esc", 255},
    {"left on a muted track stays", 0, 255, "down left esc", 255},
    {"space mutes", 3, 3, "down down down down space esc", 255},
    {"muted before: back on slot i", 0, 255, "down space esc", 1},
    {"muted before: back on slot i, track 5", 4, 255, "down down down down down space esc", 5},
    {"muted here: back on its own slot", 1, 9, "down down space space esc", 9},
    {"muted, moved, back", 1, 2, "down down right space space right esc", 4},
    {"keys before a highlight do nothing", 0, 4, "right left space enter", 4},
    {"up on line 1 stays", 0, 0, "down up right esc", 1},
    {"down on line 16 stays", 15, 15, "down down down down down down down down down down down down down down "
                                      "down down down down left esc",
     14},
};

TEST_F(TrackDialogs, ChannelKeysStepSlotsMuteAndUnmute) {
  for (const ChannelCase& c : kChannelCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    TCH[c.track] = c.slot_before;
    run("key grph+t\n" + keys(c.keys));
    EXPECT_EQ(TCH[c.track], c.slot_after);
    for (int t = 0; t < 16; ++t) EXPECT_EQ(TCH[t], t == c.track ? c.slot_after : t) << t;
    EXPECT_TRUE(gone("trk"));
  }
}

TEST_F(TrackDialogs, TheLastTrackMutedBeforeComesBackOnSlot15) {
  TCH[15] = 255;
  run("key grph+t\n" + keys("down down down down down down down down down down down down down down down down "
                           "space esc"));
  EXPECT_EQ(TCH[15], 15);
}

TEST_F(TrackDialogs, ChannelLinesShowSlotsAndMute) {
  TCH[1] = 255;
  TCH[2] = 11;
  bool looked = false;
  run_and_look("key grph+t\nwait 500\nkey esc\n", 400, [&] {
    looked = true;
    EXPECT_EQ(row(4).substr(30, 11), " track midi");
    EXPECT_EQ(row(5).substr(30, 11), "trk 1->ch 1");
    EXPECT_EQ(row(6).substr(30, 11), "trk 2->MUTE");
    EXPECT_EQ(row(7).substr(30, 11), "trk 3->ch12");
    EXPECT_EQ(row(20).substr(30, 11), "trk16->ch16");
  });
  EXPECT_TRUE(looked);
}

// The track list's line n lies at y 64 + 16 n.
TEST_F(TrackDialogs, ChannelButtonsStepTheLineUnderThePointer) {
  use_mouse();
  run("key grph+t\nwait 300\nmouse 280 104\nwait 100\nclick right 280 104\nclick right 280 104\n"
      "click left 280 104\nmouse 280 72\nwait 100\nclick left 280 72\nwait 200\n");
  EXPECT_EQ(TCH[1], 2);
  EXPECT_TRUE(gone("trk"));
}

// A note of 40 quarters, then a second track's.
TEST_F(TrackDialogs, ANoteSoundingWhenItsTrackIsMutedOrMovedEndsOnItsChannel) {
  struct Case {
    const char* keys;
    int slot;
  } cases[] = {{"down space esc", 255}, {"down right esc", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TearDown();
    SetUp();
    append(0, {60, 100, 0x87, 0x40, 0x87, 0x40});
    cursor_at(0, 0);
    auto_play(1);
    run("wait 500\nkey grph+t\n" + keys(c.keys));
    EXPECT_EQ(TCH[0], c.slot);
    const std::vector<uint8_t> out = sent();
    const std::vector<uint8_t> on{0x90, 60, 100}, off{0x90, 60, 0};
    auto at_on = std::search(out.begin(), out.end(), on.begin(), on.end());
    EXPECT_NE(at_on, out.end());
    EXPECT_NE(std::search(at_on, out.end(), off.begin(), off.end()), out.end());
    auto_play(0);
  }
}

struct ProgramCase {
  const char* name;
  int channel, before;
  const char* keys;  // after the sub-command menu's first line
  int after;
  std::vector<uint8_t> out;
};

TEST_F(TrackDialogs, ProgramKeysWrapOverAll128AndSendAtOnce) {
  const ProgramCase cases[] = {
      {"right", 0, 0, "down right esc", 1, {0xC0, 0x01}},
      {"left from 0 gives 127", 0, 0, "down left esc", 127, {0xC0, 0x7F}},
      {"126 right twice", 0, 126, "down right right esc", 0, {0xC0, 0x7F, 0xC0, 0x00}},
      {"127 left", 0, 127, "down left esc", 126, {0xC0, 0x7E}},
      {"channel 3", 2, 5, "down down down right enter", 6, {0xC2, 0x06}},
      {"keys before a highlight", 0, 3, "right left space esc", 3, {}},
      {"space without the QY10 layout", 0, 3, "down space esc", 3, {}},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Pgm_no[c.channel] = c.before;
    run("key f5\nkey down\nkey enter\n" + keys(c.keys));
    EXPECT_EQ(Pgm_no[c.channel], c.after);
    EXPECT_EQ(sent(), c.out);
  }
}

TEST_F(TrackDialogs, SpaceSendsProgram31WithTheQy10Layout) {
  Instrument = 1;
  Pgm_no[1] = 9;
  run("key f5\nkey down\nkey enter\n" + keys("down down space esc"));
  EXPECT_EQ(sent(), (std::vector<uint8_t>{0xC1, 0x1F}));
  EXPECT_EQ(Pgm_no[1], 9);
}

TEST_F(TrackDialogs, ProgramLinesShowNumberAndSoundName) {
  Pgm_no[1] = 127;
  bool looked = false;
  run_and_look("key f5\nkey down\nkey enter\nwait 300\nkey down\nkey right\nwait 1500\nkey esc\n", 2500, [&] {
    looked = true;
    EXPECT_EQ(row(4).substr(22, 12), " program no ");
    EXPECT_EQ(row(5).substr(22, 19), "ch 1 ->  2:E.Piano ");
    EXPECT_EQ(row(6).substr(22, 12), "ch 2 ->128: ");
  });
  EXPECT_TRUE(looked);
}


struct NameCase {
  const char* name;
  Bytes track0;        // before
  const char* typed;   // the script's type text
  const char* after;   // track 0 then
  const char* shown;   // Name then
};

const NameCase kNameCases[] = {
    {"no name record: at the start", {60, 100, 16, 24}, "abc\\r", "FF 01 03 61 62 63 FF 06 00 00 3C 64 10 18", "abc"},
    {"empty track", {}, "x\\r", "FF 01 01 78 FF 04 00 00", "x"},
    {"the empty name", {}, "\\r", "FF 01 00 FF 03 00 00", ""},
    {"replaced, its step kept",
     {60, 100, 16, 24, 0xFF, 0x01, 0x01, 'q', 0xFF, 0x04, 0x00, 0x18, 62, 100, 16, 24},
     "hello\\r",
     "3C 64 10 18 FF 01 05 68 65 6C 6C 6F FF 08 00 18 3E 64 10 18", "hello"},
    {"only the first one",
     {0xFF, 0x01, 0x01, 'a', 0xFF, 0x04, 0x00, 0x00, 0xFF, 0x01, 0x01, 'b', 0xFF, 0x04, 0x00, 0x00},
     "cd\\r", "FF 01 02 63 64 FF 05 00 00 FF 01 01 62 FF 04 00 00", "cd"},
    {"a text of another type stays",
     {0xFF, 0x03, 0x01, 't', 0xFF, 0x04, 0x00, 0x00}, "n\\r",
     "FF 01 01 6E FF 04 00 00 FF 03 01 74 FF 04 00 00", "n"},
    {"ESC keeps the old name", {0xFF, 0x01, 0x01, 'a', 0xFF, 0x04, 0x00, 0x00}, "zz\\e",
     "FF 01 01 61 FF 04 00 00", "old"},
    {"backspace", {}, "ab\\bc\\r", "FF 01 02 61 63 FF 05 00 00", "ac"},
};

TEST_F(TrackDialogs, RenamingWritesTheNameRecord) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::snprintf(Name, kNameSize, "old");
    if (!c.track0.empty()) append(0, c.track0);
    run(std::string("key f3\nwait 200\ntype ") + c.typed + "\n");
    EXPECT_EQ(hex(track_bytes(0)), c.after);
    EXPECT_STREQ(Name, c.shown);
    EXPECT_EQ(row(1).substr(5, std::string(c.shown).size() + 1), std::string(c.shown) + " ");
    EXPECT_EQ(row(5).find("rename"), std::string::npos);
  }
}

TEST_F(TrackDialogs, RenamingTwiceReplacesTheRecord) {
  run("key f3\nwait 200\ntype one\\r\nwait 300\nkey f3\nwait 200\ntype second\\r\n");
  EXPECT_EQ(hex(track_bytes(0)), "FF 01 06 73 65 63 6F 6E 64 FF 09 00 00");
}

TEST_F(TrackDialogs, ANameStopsTakingCharactersAt99) {
  run("key f3\nwait 200\ntype " + std::string(120, 'k') + "\\r\n");
  Bytes b = track_bytes(0);
  ASSERT_EQ(b.size(), 3u + 99 + 4);
  EXPECT_EQ(b[2], 99);
  EXPECT_EQ(std::string(Name), std::string(99, 'k'));
}

TEST_F(TrackDialogs, TheCursorStaysOnItsRecordInALaterTrack) {
  quarters(0, 2);
  quarters(2, 4);
  cursor_at(2, 48);
  const long at = Curd - get_topcurd(2);
  run("key f3\nwait 200\ntype tune\\r\n");
  EXPECT_EQ(Curd - get_topcurd(2), at);
  EXPECT_EQ(Tonty, 48u);
  EXPECT_EQ(get_tonty(Curd), 48u);
}

int Reports = 0;
void count_report() {
  ++Reports;
  no_room_message();
}

TEST_F(TrackDialogs, ANameThatDoesNotFitIsRefusedWithNoRoom) {
  struct Case {
    const char* name;
    Bytes track0;
    long needed;  // bytes the ten-letter name adds
  } cases[] = {
      {"new record", {60, 100, 16, 24}, 17},
      {"longer record", {0xFF, 0x01, 0x01, 'a', 0xFF, 0x04, 0x00, 0x00}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::snprintf(Name, kNameSize, "old");
    append(0, c.track0);
    // One byte too small for the name and the room kept for set-up records.
    const long block = used_bytes() + kSetUpRecordBytes + c.needed - 1;
    Bytes keep = track_bytes(0);
    ASSERT_TRUE(init_song_block(block));
    init_buffer();
    append(0, keep);
    No_room_report = count_report;
    Reports = 0;
    run("key f3\nwait 200\ntype abcdefghij\\r\n");
    EXPECT_EQ(track_bytes(0), keep);
    EXPECT_EQ(Reports, 1);
    EXPECT_STREQ(Name, "old");
  }
}

}  // namespace
}  // namespace stepstaff::test
