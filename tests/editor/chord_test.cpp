// Chords at the song's limits, a chord whose keys are not all let go, and the
// template around chords.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_fixture.h"
#include "editor/key_tables.h"
#include "editor/text_box.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "score/note_palette.h"
#include "song/record.h"

namespace stepstaff::test {
namespace {

int Reports = 0;
void count_report() { ++Reports; }

class Chords : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Reports = 0;
    No_room_report = count_report;
    platform::con::gotoxy(4, 3);  // where the loop leaves the text cursor
  }
  // True when the key's command ran.
  static bool key(uint8_t code) { return dispatch_key(Plain_keys, code); }
  std::string message_row() const { return row(2); }
};

TEST_F(Chords, AChordThatDoesNotFitIsRefusedWholeAndHoldsNothing) {
  // Room for two notes: the third key of the chord refuses all three.
  new_song(17 + 8 + kSetUpRecordBytes);
  Bytes before(CURD_TOP, CURD_TOP + used_bytes());
  note_press(60, 0x50);
  note_press(64, 0x50);
  note_press(67, 0x50);
  note_press(72, 0x50);  // pressed while the refused keys are down
  EXPECT_EQ(Bytes(CURD_TOP, CURD_TOP + used_bytes()), before);
  EXPECT_FALSE(chord_open());
  EXPECT_EQ(Reports, 1);
  // The editor answers at once, keys still down.
  EXPECT_TRUE(key(platform::scan::kRight));
  for (uint8_t n : {60, 64, 67, 72}) note_release(n);
  EXPECT_EQ(Bytes(CURD_TOP, CURD_TOP + used_bytes()), before);
  // A chord that fits goes in afterwards.
  play({60, 64});
  EXPECT_EQ(track_bytes(0), (Bytes{60, 0x50, 8, 0, 64, 0x50, 8, 12}));
  EXPECT_EQ(Tonty, 12u);
}

TEST_F(Chords, AFullTrackRefusesAChordWholeAtEveryNote) {
  // Track 0 filled with quarter notes to a few bytes short of its limit.
  new_song(262144);
  long room = kMaxTrackBytes - 1 - kSetUpRecordBytes;
  Bytes notes;
  for (long i = 0; i < room / 4 - 2; ++i) notes.insert(notes.end(), {60, 100, 16, 24});
  append(0, notes);
  cursor_at(0, 0);
  for (int size : {10, 3}) {
    SCOPED_TRACE(size);
    Bytes before = track_bytes(0);
    Reports = 0;
    for (int i = 0; i < size; ++i) note_press(static_cast<uint8_t>(60 + i), 0x50);
    for (int i = 0; i < size; ++i) note_release(static_cast<uint8_t>(60 + i));
    EXPECT_EQ(track_bytes(0), before);
    EXPECT_EQ(Reports, 1);
    EXPECT_FALSE(chord_open());
  }
  // Two single notes still fit; a third does not.
  long width = Data_width[0];
  play({60});
  play({60});
  EXPECT_EQ(Data_width[0], width + 8);
  Reports = 0;
  play({60});
  EXPECT_EQ(Data_width[0], width + 8);
  EXPECT_EQ(Reports, 1);
}

TEST_F(Chords, ARefusedChordWhoseReleaseIsLostDoesNotSwallowTheNextChord) {
  new_song(17 + 8 + kSetUpRecordBytes);
  for (uint8_t n : {60, 64, 67}) note_press(n, 0x50);
  note_release(60);
  note_release(64);  // 67's release is lost
  play({67, 60});    // 67 pressed again: a new chord
  EXPECT_EQ(track_bytes(0), (Bytes{67, 0x50, 8, 0, 60, 0x50, 8, 12}));
}

TEST_F(Chords, ACommandWaitingForTheChordSaysWhichKeysAreDown) {
  note_press(60, 0x50);
  note_press(64, 0x50);
  EXPECT_FALSE(key(0x63));  // f2
  EXPECT_NE(message_row().find("waiting for key release: C4 E4"), std::string::npos)
      << message_row();
  note_release(60);
  EXPECT_NE(message_row().find("waiting for key release: E4 "), std::string::npos)
      << message_row();
  note_release(64);
  EXPECT_EQ(message_row().find("waiting"), std::string::npos) << message_row();
}

TEST_F(Chords, EscAbandonsAChordWhoseReleaseNeverCame) {
  append(0, {0x30, 0x40, 0x10, 0x18});
  Curd = get_topcurd(0);
  Bytes before = track_bytes(0);
  note_press(60, 0x50);
  note_press(0, 0x50);
  note_release(60);  // the release of note 0 is lost
  EXPECT_FALSE(key(0x63));
  ASSERT_NE(message_row().find("waiting for key release: C-1"), std::string::npos)
      << message_row();
  // ESC through the main loop, as the user presses it.
  sim().schedule_keys(sim().now_us() + 10'000, "esc");
  sim().schedule(sim().now_us() + 2'000'000, [] {});
  uint64_t until = sim().now_us() + 500'000;
  while (sim().now_us() < until) loop_pass();
  EXPECT_FALSE(chord_open());
  EXPECT_EQ(track_bytes(0), before);
  EXPECT_EQ(message_row().find("waiting"), std::string::npos) << message_row();
  EXPECT_TRUE(key(platform::scan::kRight));
  EXPECT_EQ(Tonty, 24u);
}

TEST_F(Chords, AfterDeleteOnAChordTheChosenLengthStays) {
  // A rest, then a chord of a quarter; the length chosen is a sixteenth.
  append(0, {0x80, 0, 0, 12, 60, 100, 16, 0, 64, 100, 16, 24});
  cursor_at(0, 0);
  choose_length(8);
  delete_();
  // The cursor is on the chord: its length is the whole position's.
  EXPECT_EQ(Cur.st, 24);
  EXPECT_EQ(Cur.onp, 4);
  EXPECT_EQ(Cur.gt, 16);
  play({67});
  EXPECT_EQ(track_bytes(0), (Bytes{67, 0x50, 16, 24, 60, 100, 16, 0, 64, 100, 16, 24}));
  EXPECT_EQ(Tonty, 24u);
}

TEST_F(Chords, DeletingUpToAPositionWithoutAStepKeepsTheLength) {
  // A chord whose last member has no step yet, at the track's end.
  append(0, {0x80, 0, 0, 12, 60, 100, 16, 0});
  cursor_at(0, 0);
  choose_length(8);
  delete_();
  EXPECT_EQ(Cur.st, 6);
  EXPECT_EQ(Cur.onp, 8);
}

TEST_F(Chords, GatesStayInRangeAtLongDivisionsAndTheUserIsToldOnce) {
  Division = 16384;
  choose_length(4);  // a quarter: step 16384
  choose_gate(3);    // legato would be 16385
  EXPECT_EQ(Cur.gt, kMaxGate);
  EXPECT_NE(message_row().find("gate kept at 16383"), std::string::npos) << message_row();
  platform::con::gotoxy(4, 3);
  platform::con::cputs("                  ");
  choose_length(2);  // half normal: 21845
  EXPECT_EQ(Cur.gt, kMaxGate);
  EXPECT_EQ(message_row().find("gate kept"), std::string::npos) << message_row();
  play({60});
  EXPECT_EQ(gt_of(get_topcurd(0)), kMaxGate);
  // The staccato half note stays shorter than the normal one.
  choose_gate(1);
  EXPECT_LT(Cur.gt, kMaxGate);
}

// A play pointer kept through a pointer fixer, as playback keeps its own.
uint8_t* Watched = nullptr;
void watch(uint8_t* pos, long delta) { follow_move(Watched, pos, delta); }

TEST_F(Chords, SpaceOnARecordKeepsPointersToItOnIt) {
  struct Case {
    int length;  // chosen before SPACE
    const char* what;
  };
  // A thirty-second into a whole note and into an eighth (both grow by a
  // two-byte step and gate), and into itself.
  for (Case c : {Case{0, "whole"}, Case{6, "eighth"}, Case{9, "the same"}}) {
    SCOPED_TRACE(c.what);
    new_song(65536);
    Division = 480;
    append(0, {0x80, 0, 0, 0x83, 0x60, 60, 100, 40, 60, 62, 100, 16, 0x83, 0x60});
    cursor_at(0, 480);
    uint8_t* rec = Curd;
    Watched = rec;
    add_pointer_fixer(watch);
    choose_length(c.length);
    relength();
    remove_pointer_fixer(watch);
    EXPECT_EQ(Watched, rec);
    EXPECT_EQ(Watched[0], 60);
    EXPECT_EQ(st_of(Watched), Cur.st);
  }
  Division = 24;
}

TEST_F(Chords, RollUpOverAStepLongerThanAPageShowsTheCursorsPage) {
  // A quarter, then a rest of three pages and a bit, then a note.
  append(0, {60, 100, 16, 24, 0x80, 0, 0, 0x83, 0x70, 62, 100, 16, 24});
  cursor_at(0, 0);
  page_up();
  EXPECT_EQ(Tonty, 24u + 496u);
  EXPECT_LE(Top, Tonty);
  EXPECT_LT(Tonty - Top, static_cast<uint32_t>(Width));
  EXPECT_EQ(Top % Width, 0u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

}  // namespace
}  // namespace stepstaff::test
