#include "score/note_palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "score_screens.h"

namespace stepstaff::test {
namespace {

TEST_F(ScoreTest, NoteValueOfAStep) {
  struct Case {
    int division;
    int32_t onty;
    int onp;
  };
  const Case cases[] = {
      {24, 24, 4},   {24, 25, 3},  {24, 100, 0}, {24, 0, 9},    {24, -5, 9},  {24, 3, 9},
      {24, 4, 8},    {24, 72, 1},  {24, 73, 0},  {24, 12, 6},   {480, 480, 4}, {480, 1920, 0},
      {480, 240, 6}, {48, 48, 4},
      // A division below 24 counts its steps as 24ths of a quarter.
      {12, 24, 4},   {1, 12, 6},   {0, 24, 4},   {-4, 24, 4},
  };
  for (const Case& c : cases) {
    Division = c.division;
    EXPECT_EQ(onp_onty(c.onty), c.onp) << c.division << " " << c.onty;
  }
}

TEST_F(ScoreTest, ChoosingANoteValueKeepsTheArticulation) {
  Division = 480;
  Cur.st = 480, Cur.gt = 160;  // staccato quarter
  edit_onty(0);
  EXPECT_EQ(Cur.st, 1920);
  EXPECT_EQ(Cur.onp, 0);
  EXPECT_EQ(get_kont(Cur.gt, Cur.st), 1);
  EXPECT_EQ(Cur.gt, 640);
  Division = 24;
  Cur.st = 12, Cur.gt = 13;  // tied eighth
  edit_onty(4);
  EXPECT_EQ(Cur.st, 24);
  EXPECT_EQ(Cur.gt, 25);
  edit_onty(10);  // no such value: nothing changes
  EXPECT_EQ(Cur.st, 24);
}

TEST_F(ScoreTest, PaletteCursorsMoveAndRepeatsChangeNothing) {
  set_color(2);
  make_onpcursol();
  selectarea();
  ONP first = Cur;
  first.note = 0xFF;
  onp_select(&first);
  std::vector<uint8_t> before(platform::display().plane(), platform::display().plane() + 640 * 400);
  onp_select(&Cur);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), platform::display().plane()));
  edit_onty(4);  // quarter, still normal
  int hl = C_back ^ C_marker;
  EXPECT_EQ(px(301 + 18, 398), hl);
  EXPECT_EQ(px(261 + 18, 398), C_back);
  EXPECT_EQ(px(130, 390), hl);
  Cur.gt = Cur.st + 1;  // tied
  onp_select(&Cur);
  EXPECT_EQ(px(130, 390), C_back);
  EXPECT_EQ(px(150, 390), hl);
  EXPECT_EQ(pkont, 3);
  EXPECT_EQ(ponp, 4);
}

class ChangeOnp : public ScoreTest {
 protected:
  std::vector<ONP> records(int ch) {
    std::vector<ONP> out;
    int keep = Ch;
    Ch = ch;
    for (uint8_t* p = get_topcurd(ch); *p != 0xFD; p += size_of(p)) {
      ONP o;
      read_curd(p, &o);
      out.push_back(o);
    }
    Ch = keep;
    return out;
  }
};

TEST_F(ChangeOnp, AChordTakesTheTemplatesStepAndGate) {
  note(0, 60, 0, 5), note(0, 64, 0, 6), note(0, 67, 12, 7);
  note(0, 72, 24, 16);
  ONP cur = Cur;
  cur.st = 24, cur.gt = 16;
  EXPECT_TRUE(change_onp(get_topcurd(0), &cur));
  auto r = records(0);
  ASSERT_EQ(r.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r[i].gt, 16) << i;
  EXPECT_EQ(r[0].st, 0);
  EXPECT_EQ(r[1].st, 0);
  EXPECT_EQ(r[2].st, 24);
  EXPECT_EQ(r[2].note, 67);
  EXPECT_EQ(r[3].note, 72);
}

TEST_F(ChangeOnp, RestsControlsAndTheEnd) {
  rest(0, 12);
  control(0, 7, 100, 0);
  note(0, 60, 12, 8);
  control(0, 10, 64, 12);
  ONP cur = Cur;
  cur.st = 300, cur.gt = 200;  // both grow to two bytes
  uint8_t* top = get_topcurd(0);
  EXPECT_TRUE(change_onp(top, &cur));  // the rest keeps its gate
  auto r = records(0);
  EXPECT_EQ(r[0].st, 300);
  EXPECT_EQ(r[0].gt, 0);
  // From a control that opens a position: the control stays, the note
  // that ends the position takes step and gate.
  uint8_t* ctrl = top + size_of(top);
  EXPECT_TRUE(change_onp(ctrl, &cur));
  EXPECT_EQ(ctrl[0], 0xB0);
  EXPECT_EQ(ctrl[2], 100);
  r = records(0);
  EXPECT_EQ(r[2].gt, 200);
  EXPECT_EQ(r[2].st, 300);
  // A control that ends its own position is not touched.
  uint8_t* last = ctrl + size_of(ctrl);
  last += size_of(last);
  std::vector<uint8_t> before(last, last + size_of(last));
  EXPECT_TRUE(change_onp(last, &cur));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), last));
  EXPECT_EQ(records(0)[3].st, 12);
  // At the end of the track nothing happens.
  EXPECT_TRUE(change_onp(get_topcurd(0) + Data_width[0], &cur));
  EXPECT_EQ(records(0).size(), 4u);
}

TEST_F(ChangeOnp, NoRoomChangesNothing) {
  init_song_block(17 + 8 + kSetUpRecordBytes);  // room for two one-byte-step notes only
  note(0, 60, 0, 5), note(0, 64, 12, 6);
  ASSERT_EQ(free_bytes(), kSetUpRecordBytes);
  std::vector<uint8_t> before(CURD_TOP, CURD_TOP + 25);
  ONP cur = Cur;
  cur.st = 300, cur.gt = 8;
  EXPECT_FALSE(change_onp(get_topcurd(0), &cur));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), CURD_TOP));
  // A change that needs no more room still goes through.
  cur.st = 24;
  EXPECT_TRUE(change_onp(get_topcurd(0), &cur));
  EXPECT_EQ(records(0)[1].st, 24);
}

TEST_F(ChangeOnp, TheMarkedAreaKeepsTheRewrittenRecords) {
  note(0, 60, 0, 5), note(0, 64, 12, 6);
  note(0, 72, 24, 16);
  S_marker = get_topcurd(0);
  E_marker = S_marker + 8;
  ONP cur = Cur;
  cur.st = 300, cur.gt = 200;
  EXPECT_TRUE(change_onp(get_topcurd(0), &cur));
  EXPECT_EQ(S_marker, get_topcurd(0));
  EXPECT_EQ(*E_marker, 72);
}

}  // namespace
}  // namespace stepstaff::test
