// Editing through the event list: typed values, SHIFT+up/down, INS and DEL,
// checked on the track's bytes; values a record cannot hold, a full block,
// and pointers into the block across the edits.
#include <string>
#include <vector>

#include "event_list_fixture.h"
#include "song/record.h"
#include "tools/event_rows.h"

namespace stepstaff::test {
namespace {

using Edit = EventListTest;

struct EntryCase {
  const char* what;
  Bytes track;
  int column;                     // right presses before typing
  std::vector<std::string> keys;  // the digits and the key that ends them
  Bytes after;
};

// Each case: the track, the list cursor on its first record.
TEST_F(Edit, TypedValuesGoIntoTheFieldOrAreCancelled) {
  const EntryCase cases[] = {
      {"velocity 127", {60, 100, 16, 24}, 1, {"1", "2", "7", "enter"}, {60, 127, 16, 24}},
      {"velocity 128 cancels", {60, 100, 16, 24}, 1, {"1", "2", "8", "enter"}, {60, 100, 16, 24}},
      {"velocity 0 is refused: the file would lose the note", {60, 100, 16, 24}, 1, {"0", "enter"},
       {60, 100, 16, 24}},
      {"note 128 is a rest", {60, 100, 16, 24}, 0, {"1", "2", "8", "enter"}, {0x80, 100, 16, 24}},
      {"note 129 cancels", {60, 100, 16, 24}, 0, {"1", "2", "9", "enter"}, {60, 100, 16, 24}},
      {"note from the keypad", {60, 100, 16, 24}, 0, {"kp6", "kp4", "down"}, {64, 100, 16, 24}},
      {"the last six digits of a step", {60, 100, 16, 24}, 3, {"0", "0", "0", "0", "1", "2", "0", "enter"},
       {60, 100, 16, 120}},
      {"escape leaves it", {60, 100, 16, 24}, 3, {"9", "6", "esc"}, {60, 100, 16, 24}},
      {"a step of 32767", {60, 100, 16, 24}, 3, {"3", "2", "7", "6", "7", "enter"}, {60, 100, 16, 0x81, 0xFF, 0x7F}},
      {"a step above 32767 cancels", {60, 100, 16, 24}, 3, {"3", "2", "7", "6", "8", "enter"}, {60, 100, 16, 24}},
      {"a gate of 128 takes two bytes", {60, 100, 16, 24}, 2, {"1", "2", "8", "enter"}, {60, 100, 0x81, 0x00, 24}},
      {"a gate of 100 takes one again", {60, 100, 0x81, 0x00, 24}, 2, {"1", "0", "0", "enter"}, {60, 100, 100, 24}},
      {"a gate above 16383 is refused", {60, 100, 16, 24}, 2, {"1", "6", "3", "8", "4", "enter"}, {60, 100, 16, 24}},
      {"a gate of 16383", {60, 100, 16, 24}, 2, {"1", "6", "3", "8", "3", "enter"}, {60, 100, 0xFF, 0x7F, 24}},
      {"rest note", {0x80, 0, 0, 96}, 0, {"6", "0", "enter"}, {60, 0, 0, 96}},
      {"rest step", {0x80, 0, 0, 96}, 3, {"4", "8", "enter"}, {0x80, 0, 0, 48}},
      {"controller in the note column", {0xB0, 7, 100, 0}, 0, {"5", "enter"}, {0xB0, 7, 100, 0}},
      {"controller number", {0xB0, 7, 100, 0}, 1, {"1", "0", "enter"}, {0xB0, 10, 100, 0}},
      {"controller value", {0xB0, 7, 100, 0}, 2, {"6", "4", "enter"}, {0xB0, 7, 64, 0}},
      {"controller value above 127 is refused", {0xB0, 7, 100, 0}, 2, {"2", "0", "0", "enter"}, {0xB0, 7, 100, 0}},
      {"controller step", {0xB0, 7, 100, 0}, 3, {"2", "0", "0", "enter"}, {0xB0, 7, 100, 0x81, 0x48}},
      {"key pressure", {0xA0, 60, 10, 0}, 2, {"2", "0", "enter"}, {0xA0, 60, 20, 0}},
      {"program number", {0xC0, 5, 0, 0}, 1, {"4", "0", "enter"}, {0xC0, 40, 0, 0}},
      {"program change has no second byte", {0xC0, 5, 0, 0}, 2, {"4", "0", "enter"}, {0xC0, 5, 0, 0}},
      {"channel pressure", {0xD0, 30, 0, 0}, 1, {"9", "enter"}, {0xD0, 9, 0, 0}},
      {"pitch bend high byte", {0xE0, 0, 64, 0}, 2, {"9", "6", "enter"}, {0xE0, 0, 96, 0}},
      {"tempo", {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0x06, 0x00, 0x00}, 3, {"5", "enter"},
       {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0x06, 0x00, 0x00}},
      {"exclusive", {0xF0, 0x02, 0x7E, 0xF7, 0xF0, 0x04, 0x00, 0x00}, 1, {"5", "enter"},
       {0xF0, 0x02, 0x7E, 0xF7, 0xF0, 0x04, 0x00, 0x00}},
      {"text", {0xFF, 0x01, 0x01, 'a', 0xFF, 0x04, 0x00, 0x00}, 3, {"5", "enter"},
       {0xFF, 0x01, 0x01, 'a', 0xFF, 0x04, 0x00, 0x00}},
      {"repeat", {0xF4, 2, 2, 0}, 1, {"5", "enter"}, {0xF4, 2, 2, 0}},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    new_song(65536);
    append(0, c.track);
    append(0, {62, 100, 16, 24});  // a record after it, to see it stays whole
    cursor_at(0, 0);
    reset_event_list();
    press("help");
    for (int i = 0; i < c.column; ++i) press("right");
    press(c.keys);
    Bytes want = c.after;
    want.insert(want.end(), {62, 100, 16, 24});
    EXPECT_EQ(track_bytes(0), want);
    EXPECT_EQ(List.curp, get_topcurd(0));
    EXPECT_EQ(List.item, c.column);
    press("help");
  }
}

TEST_F(Edit, ADigitOnTheEndOfTrackDoesNothing) {
  quarters(0, 1);
  cursor_at(0, 24);
  press({"help", "right", "5", "enter"});
  EXPECT_EQ(track_bytes(0), (Bytes{60, 100, 16, 24}));
  EXPECT_EQ(List.curp, end_of_track(0));
}

TEST_F(Edit, AValueTheRecordCannotHoldIsRefusedWithAMessage) {
  append(0, {0xB0, 7, 100, 0});
  cursor_at(0, 0);
  press({"help", "right", "right", "2", "0", "0", "enter"});
  EXPECT_NE(row(2).find(kValueRefused), std::string::npos);
  EXPECT_EQ(track_bytes(0), (Bytes{0xB0, 7, 100, 0}));
  press({"6", "4", "enter"});
  EXPECT_EQ(row(2).find(kValueRefused), std::string::npos);
  EXPECT_EQ(track_bytes(0), (Bytes{0xB0, 7, 64, 0}));
}

struct StepCase {
  const char* what;
  Bytes track;
  int column;
  const char* key;
  int times;
  Bytes after;
};

TEST_F(Edit, ShiftUpAndDownStepTheFieldWithinWhatTheRecordHolds) {
  const StepCase cases[] = {
      {"note up", {60, 100, 16, 24}, 0, "shift+up", 2, {62, 100, 16, 24}},
      {"note stops at 127", {126, 100, 16, 24}, 0, "shift+up", 3, {127, 100, 16, 24}},
      {"a rest steps down to a note", {0x80, 0, 0, 24}, 0, "shift+down", 1, {127, 0, 0, 24}},
      {"velocity down stops at 1: a note of level 0 would be lost on save", {60, 2, 16, 24}, 1, "shift+down", 3,
       {60, 1, 16, 24}},
      {"velocity up stops at 127", {60, 126, 16, 24}, 1, "shift+up", 3, {60, 127, 16, 24}},
      {"gate 127 to 128 grows the record", {60, 100, 127, 24}, 2, "shift+up", 1, {60, 100, 0x81, 0x00, 24}},
      {"gate 128 to 127 shrinks it", {60, 100, 0x81, 0x00, 24}, 2, "shift+down", 1, {60, 100, 127, 24}},
      {"gate stops at 16383", {60, 100, 0xFF, 0x7E, 24}, 2, "shift+up", 3, {60, 100, 0xFF, 0x7F, 24}},
      {"step 127 to 128 grows", {60, 100, 16, 127}, 3, "shift+up", 1, {60, 100, 16, 0x81, 0x00}},
      {"step 128 to 127 shrinks", {60, 100, 16, 0x81, 0x00}, 3, "shift+down", 1, {60, 100, 16, 127}},
      {"step down stops at 0", {60, 100, 16, 1}, 3, "shift+down", 2, {60, 100, 16, 0}},
      {"controller value stops at 127", {0xB0, 7, 126, 0}, 2, "shift+up", 3, {0xB0, 7, 127, 0}},
      {"controller note column", {0xB0, 7, 100, 0}, 0, "shift+up", 1, {0xB0, 7, 100, 0}},
      {"program change second byte", {0xC0, 5, 0, 0}, 2, "shift+up", 1, {0xC0, 5, 0, 0}},
      {"program up", {0xC0, 5, 0, 0}, 1, "shift+up", 1, {0xC0, 6, 0, 0}},
      {"repeat", {0xF5, 1, 0, 0}, 1, "shift+up", 1, {0xF5, 1, 0, 0}},
      {"tempo step", {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0x06, 0x00, 0x00}, 3, "shift+up", 1,
       {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0x06, 0x00, 0x00}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.what);
    new_song(65536);
    append(0, c.track);
    append(0, {62, 100, 16, 24});
    cursor_at(0, 0);
    reset_event_list();
    press("help");
    for (int i = 0; i < c.column; ++i) press("right");
    for (int i = 0; i < c.times; ++i) press(c.key);
    Bytes want = c.after;
    want.insert(want.end(), {62, 100, 16, 24});
    EXPECT_EQ(track_bytes(0), want);
    EXPECT_EQ(Data_width[0], want.size());
    EXPECT_EQ(List.curp, get_topcurd(0));
    press("help");
  }
}

int No_room_reports = 0;
void count_no_room() { ++No_room_reports; }

TEST_F(Edit, ARecordThatWouldGrowInAFullBlockIsRefused) {
  new_song(17 + kSetUpRecordBytes + 8);
  No_room_report = count_no_room;
  No_room_reports = 0;
  append(0, {60, 100, 127, 24});
  append(0, {62, 100, 16, 127});
  cursor_at(0, 0);
  press({"help", "right", "right"});
  ASSERT_EQ(free_bytes(), kSetUpRecordBytes);
  Bytes before = track_bytes(0);
  press("shift+up");
  EXPECT_EQ(track_bytes(0), before);
  EXPECT_EQ(No_room_reports, 1);
  press({"1", "2", "8", "enter"});
  EXPECT_EQ(track_bytes(0), before);
  EXPECT_EQ(No_room_reports, 2);
  press("ins");
  EXPECT_EQ(track_bytes(0), before);
  EXPECT_EQ(No_room_reports, 3);
  // A change that keeps the size still goes in.
  press({"9", "enter"});
  EXPECT_EQ(track_bytes(0), (Bytes{60, 100, 9, 24, 62, 100, 16, 127}));
}

// The note INS writes: note 0 with the template's level, gate and step.
Bytes template_note() {
  ONP r;
  r.note = 0, r.level = Cur.level, r.gt = Cur.gt, r.st = Cur.st;
  uint8_t b[8];
  int n = encode_onp(r, b);
  return Bytes(b, b + n);
}

Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(Edit, InsertUnderTheListCursorPutsTheNewNoteUnderIt) {
  quarters(0, 3);
  cursor_at(0, 24);
  press("help");
  ASSERT_EQ(List.curp, get_topcurd(0) + 4);
  press("ins");
  Bytes q = {60, 100, 16, 24};
  EXPECT_EQ(track_bytes(0), joined({q, template_note(), q, q}));
  EXPECT_EQ(List.curp, get_topcurd(0) + 4);
  EXPECT_EQ(inner(3), record_row(get_topcurd(0) + 4));
  EXPECT_EQ(Curd, get_topcurd(0) + 4);
  EXPECT_EQ(Tonty, 24u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(Edit, InsertGoesToTheScoreCursorWhenTheListCursorIsElsewhere) {
  append(0, {60, 100, 16, 0});
  append(0, {64, 100, 16, 24});
  append(0, {67, 100, 16, 24});
  cursor_at(0, 0);
  press({"help", "down"});
  ASSERT_EQ(Tonty, 0u);
  ASSERT_EQ(List.curp[0], 64);
  press("ins");
  EXPECT_EQ(track_bytes(0), joined({template_note(), {60, 100, 16, 0}, {64, 100, 16, 24}, {67, 100, 16, 24}}));
  EXPECT_EQ(List.curp[0], 64);
  EXPECT_EQ(Curd, get_topcurd(0));
  EXPECT_EQ(Tonty, 0u);
}

TEST_F(Edit, InsertKeepsTheOpeningTempoAtTheTop) {
  Bytes tempo = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0x06, 0x00, 0x00};
  append(0, tempo);
  quarters(0, 1);
  cursor_at(0, 0);
  press({"help", "ins"});
  EXPECT_EQ(track_bytes(0), joined({tempo, template_note(), {60, 100, 16, 24}}));
}

TEST_F(Edit, DeleteTakesTheRecordAtTheListCursorAndTheScoreCursorKeepsItsOwn) {
  quarters(0, 4);
  cursor_at(0, 72);
  press("help");
  // Each record has a step: up takes the score cursor back with the list.
  press({"up", "up"});
  ASSERT_EQ(Tonty, 24u);
  ASSERT_EQ(List.curp, get_topcurd(0) + 4);
  press("del");
  EXPECT_EQ(track_bytes(0), (Bytes{60, 100, 16, 24, 60, 100, 16, 24, 60, 100, 16, 24}));
  EXPECT_EQ(List.curp, get_topcurd(0) + 4);
  EXPECT_EQ(Curd, get_topcurd(0) + 4);
  EXPECT_EQ(Tonty, 24u);
}

TEST_F(Edit, DeletingBeforeTheScoreCursorKeepsItOnItsRecord) {
  append(0, {60, 100, 16, 24});
  append(0, {0xC0, 5, 0, 0});
  append(0, {64, 100, 16, 24});
  append(0, {67, 100, 16, 24});
  cursor_at(0, 48);
  press({"help", "up", "up", "up"});
  ASSERT_EQ(List.curp, get_topcurd(0));
  ASSERT_EQ(Tonty, 0u);
  press({"down", "down", "down"});
  ASSERT_EQ(Tonty, 48u);
  ASSERT_EQ(Curd[0], 67);
  // The list cursor on the first note, the score cursor on the third.
  List.curp = get_topcurd(0);
  curp_new = -2;
  press("del");
  EXPECT_EQ(track_bytes(0), (Bytes{0xC0, 5, 0, 0, 64, 100, 16, 24, 67, 100, 16, 24}));
  EXPECT_EQ(Curd[0], 67);
  EXPECT_EQ(Tonty, 24u);
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(Edit, AStepMadeZeroJoinsTheScoreCursorToThePositionBefore) {
  quarters(0, 3);
  cursor_at(0, 24);
  press({"help", "up"});
  ASSERT_EQ(List.curp, get_topcurd(0));
  ASSERT_EQ(Tonty, 0u);
  press({"down"});
  ASSERT_EQ(Tonty, 24u);
  List.curp = get_topcurd(0);
  curp_new = -2;
  press({"right", "right", "right", "0", "enter"});
  EXPECT_EQ(track_bytes(0), (Bytes{60, 100, 16, 0, 60, 100, 16, 24, 60, 100, 16, 24}));
  // The score cursor's record now sounds at 0 with the first: the cursor
  // stands at the start of that time position.
  EXPECT_EQ(Curd, get_topcurd(0));
  EXPECT_EQ(Tonty, 0u);
}

}  // namespace
}  // namespace stepstaff::test
