#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "editor/text_box.h"
#include "platform/console.h"
#include "score/step_entry.h"
#include "song/note_value.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff::test {
namespace {

using StepEntry = EditorTest;

TEST_F(StepEntry, ANoteTakesTheTemplatesGateAndStep) {
  play({60}, 0x50);
  EXPECT_EQ(track_bytes(0), (Bytes{0x3C, 0x50, 0x08, 0x0C}));
  EXPECT_EQ(Tonty, 12u);
  EXPECT_EQ(*Curd, 0xFD);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(StepEntry, AChordKeepsTheOrderPlayedAndTheLastNoteCarriesTheStep) {
  note_press(64, 0x50);
  note_press(67, 0x30);  // later keys take the first key's level
  note_press(60, 0x70);
  note_release(67);
  note_release(64);
  EXPECT_TRUE(chord_open());
  note_release(60);
  EXPECT_EQ(track_bytes(0), (Bytes{0x40, 0x50, 0x08, 0x00, 0x43, 0x50, 0x08, 0x00, 0x3C, 0x50, 0x08, 0x0C}));
  EXPECT_EQ(Tonty, 12u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(StepEntry, AWholeNoteAtDivision480TakesATwoByteStepAndMovesTheSongUp) {
  Division = 480;
  Width = page_width();
  append(0, {0x40, 0x50, 0x10, 0x18});
  append(1, {0x30, 0x40, 0x10, 0x18});
  Curd = get_topcurd(0);
  choose_length(0);
  ASSERT_EQ(Cur.st, 1920);
  play({60}, 0x50);
  // Gate 1280 and step 1920 both take two bytes.
  EXPECT_EQ(track_bytes(0), (Bytes{0x3C, 0x50, 0x8A, 0x00, 0x8F, 0x00, 0x40, 0x50, 0x10, 0x18}));
  EXPECT_EQ(track_bytes(1), (Bytes{0x30, 0x40, 0x10, 0x18}));
  EXPECT_EQ(Tonty, 1920u);
  EXPECT_EQ(Curd, get_topcurd(0) + 6);
}

TEST_F(StepEntry, LegatoIsKeptWhenTheLengthChanges) {
  choose_gate(3);
  EXPECT_EQ(Cur.gt, 13);
  choose_length(4);
  EXPECT_EQ(Cur.st, 24);
  EXPECT_EQ(Cur.gt, 25);
}

TEST_F(StepEntry, ARestOfStep96) {
  choose_length(0);
  enter_rest();
  EXPECT_EQ(track_bytes(0), (Bytes{0x80, 0x00, 0x00, 0x60}));
  EXPECT_EQ(Tonty, 96u);
}

TEST_F(StepEntry, DeletingTheLastPositionTakesTheTemplateFromTheRecordBeforeTheEnd) {
  append(0, {0x3C, 0x64, 0x10, 0x18});
  append(0, {0x40, 0x50, 0x20, 0x30});
  cursor_at(0, 24);
  delete_();
  EXPECT_EQ(track_bytes(0), (Bytes{0x3C, 0x64, 0x10, 0x18}));
  EXPECT_EQ(Cur.note, 0x3C);
  EXPECT_EQ(Cur.level, 0x64);
  EXPECT_EQ(Cur.gt, 0x10);
  EXPECT_EQ(Cur.st, 0x18);
  EXPECT_EQ(Cur.onp, 4);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(StepEntry, BackspaceDeletesThePositionBeforeTheCursor) {
  append(0, {0x3C, 0x64, 0x10, 0x18});
  append(0, {0x40, 0x50, 0x20, 0x30});
  append(0, {0x43, 0x50, 0x20, 0x30});
  cursor_at(0, 72);
  back_delete();
  EXPECT_EQ(track_bytes(0), (Bytes{0x3C, 0x64, 0x10, 0x18, 0x43, 0x50, 0x20, 0x30}));
  EXPECT_EQ(Tonty, 24u);
  EXPECT_EQ(Curd, get_topcurd(0) + 4);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(StepEntry, CursorCommandsAtTheEndsDoNothing) {
  decrement();
  increment();
  delete_();
  relength();
  EXPECT_EQ(Tonty, 0u);
  EXPECT_EQ(*Curd, 0xFD);
}

TEST_F(StepEntry, WhileChordKeysAreHeldRestsMovesAndDeletesWait) {
  append(0, {0x30, 0x40, 0x10, 0x18});
  Curd = get_topcurd(0);
  note_press(60, 0x50);
  Bytes open_chord = track_bytes(0);
  enter_rest();
  increment();
  delete_();
  back_delete();
  EXPECT_EQ(track_bytes(0), open_chord);
  EXPECT_EQ(Tonty, 0u);
  note_release(60);
  EXPECT_EQ(track_bytes(0), (Bytes{0x3C, 0x50, 0x08, 0x0C, 0x30, 0x40, 0x10, 0x18}));
}

// A length or articulation chosen with chord keys down counts for that chord.
TEST_F(StepEntry, ALengthOrGateChosenDuringAChordTakesEffectAtOnce) {
  struct Case {
    void (*choose)();
    Bytes chord;
  };
  const Case cases[] = {
      {[] { choose_length(2); }, {60, 0x50, 0x20, 0x00, 64, 0x50, 0x20, 0x30}},  // half, normal
      {[] { choose_gate(3); }, {60, 0x50, 0x0D, 0x00, 64, 0x50, 0x0D, 0x0C}},    // eighth legato
      {[] { choose_gate(1); }, {60, 0x50, 0x04, 0x00, 64, 0x50, 0x04, 0x0C}},    // staccato
  };
  for (const Case& c : cases) {
    new_song(65536);
    reset_template();
    note_press(60, 0x50);
    c.choose();
    note_press(64, 0x50);
    note_release(60);
    note_release(64);
    EXPECT_EQ(track_bytes(0), c.chord);
    EXPECT_EQ(Tonty, static_cast<uint32_t>(Cur.st));
  }
}

TEST_F(StepEntry, AReleaseOfAKeyOutsideTheChordIsIgnored) {
  note_release(60);
  note_press(60, 0x50);
  note_release(61);
  EXPECT_TRUE(chord_open());
  note_release(60);
  EXPECT_FALSE(chord_open());
  EXPECT_EQ(track_bytes(0), (Bytes{0x3C, 0x50, 0x08, 0x0C}));
}

TEST_F(StepEntry, SpaceGivesThePositionTheTemplatesLengthAndMovesOn) {
  append(0, {0x3C, 0x64, 0x10, 0x00, 0x40, 0x64, 0x10, 0x0C, 0x43, 0x64, 0x10, 0x0C});
  Curd = get_topcurd(0);
  choose_length(4);
  relength();
  EXPECT_EQ(track_bytes(0), (Bytes{0x3C, 0x64, 0x10, 0x00, 0x40, 0x64, 0x10, 0x18, 0x43, 0x64, 0x10, 0x0C}));
  EXPECT_EQ(Tonty, 24u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(StepEntry, LevelKeysStayInRange) {
  Cur.level = 127;
  level_up();
  EXPECT_EQ(Cur.level, 127);
  Cur.level = 0;
  level_down();
  EXPECT_EQ(Cur.level, 0);
  level_up();
  EXPECT_EQ(Cur.level, 1);
}

TEST_F(StepEntry, AnEntryPastThePageTurnsToTheNextPage) {
  quarters(0, 5);
  cursor_at(0, 120);
  choose_length(4);
  play({60});
  EXPECT_EQ(Tonty, 144u);
  EXPECT_EQ(Top, 144u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

// A block with room for 3 bytes after the empty song.
class FullSong : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    No_room_report = no_room_message;
  }
};

TEST_F(FullSong, ANoteThatDoesNotFitIsRefusedAndTheSongStaysAsItWas) {
  new_song(17 + 3 + kSetUpRecordBytes);
  Bytes before(CURD_TOP, CURD_TOP + 17);
  bool shown = false;
  platform::con::gotoxy(4, 3);  // where the loop leaves the text cursor
  sim().schedule(500'000, [&] { shown = row(2).find("no room") != std::string::npos; });
  sim().schedule(2'000'000, [] {});
  play({60});
  EXPECT_EQ(Bytes(CURD_TOP, CURD_TOP + 17), before);
  EXPECT_FALSE(chord_open());
  EXPECT_EQ(Tonty, 0u);
  EXPECT_TRUE(shown);
}

TEST_F(FullSong, AChordWhoseStepNoLongerFitsIsTakenOutAgain) {
  Division = 480;
  Width = page_width();
  choose_length(0);
  new_song(17 + 5 + kSetUpRecordBytes);  // the note with step 0 fits; its two-byte step does not
  Bytes before(CURD_TOP, CURD_TOP + 17);
  sim().schedule(2'000'000, [] {});
  note_press(60, 0x50);
  ASSERT_TRUE(chord_open());
  note_release(60);
  EXPECT_EQ(Bytes(CURD_TOP, CURD_TOP + 17), before);
  EXPECT_EQ(Tonty, 0u);
}

}  // namespace
}  // namespace stepstaff::test
