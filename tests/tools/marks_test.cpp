// Numbered marks at the cursor: setting, removing, numbering, the jumps in
// both directions across tracks, marks following their records, and their
// drawing.
#include <gtest/gtest.h>

#include "score/area_fixture.h"

namespace stepstaff::test {
namespace {

namespace sc = platform::scan;

class Marks : public AreaTest {
 protected:
  static void mark_at(int ch, uint32_t tick) {
    cursor_at(ch, tick);
    grph(platform::scan::kM);
  }
};

// The numbers of the marks, latest position first.
std::vector<int> numbers() {
  std::vector<int> out;
  for (int i = 0; i < mark_count(); ++i) out.push_back(Marker_table[i].number);
  return out;
}

TEST_F(Marks, NineAreSetAndATenthIsRefused) {
  quarters(0, 12);
  for (uint32_t t = 24; t <= 240; t += 24) mark_at(0, t);
  EXPECT_EQ(mark_count(), 9);
  EXPECT_EQ(numbers(), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(check_mark(at(0, 40)), 0);  // the tenth, at 240
  EXPECT_EQ(Marker_table[9].number, 0);  // the end entry in the last slot
  // A full table still gives a mark back.
  mark_at(0, 48);
  EXPECT_EQ(mark_count(), 8);
  mark_at(0, 240);
  EXPECT_EQ(check_mark(at(0, 40)), 2);
}

TEST_F(Marks, SettingWhereOneIsRemovesItAndItsNumberIsReused) {
  quarters(0, 4);
  mark_at(0, 24);
  mark_at(0, 48);
  mark_at(0, 72);
  mark_at(0, 48);  // removes 2
  EXPECT_EQ(numbers(), (std::vector<int>{3, 1}));
  mark_at(0, 96);
  EXPECT_EQ(numbers(), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(check_mark(end_of_track(0)), 2);
}

TEST_F(Marks, NoMarkOnTheFirstRecordOfTheFirstTrack) {
  quarters(0, 2);
  mark_at(0, 0);
  EXPECT_EQ(mark_count(), 0);
}

TEST_F(Marks, JumpsInBothDirectionsAcrossTracks) {
  quarters(0, 4);
  quarters(2, 40);
  mark_at(0, 48);    // 1
  mark_at(2, 720);   // 2, on a later page of track 2
  cursor_at(0, 0);
  grph(sc::kRight);
  EXPECT_EQ(Ch, 0);
  EXPECT_EQ(Tonty, 48u);
  grph(sc::kRight);
  EXPECT_EQ(Ch, 2);
  EXPECT_EQ(Tonty, 720u);
  EXPECT_EQ(Curd, at(2, 120));
  EXPECT_TRUE(Tonty >= Top && Tonty - Top < static_cast<uint32_t>(Width));
  grph(sc::kRight);  // after the latest: nothing
  EXPECT_EQ(Tonty, 720u);
  grph(sc::kLeft);
  EXPECT_EQ(Ch, 0);
  EXPECT_EQ(Tonty, 48u);
  grph(sc::kLeft);  // from the earliest: the start of the first track
  EXPECT_EQ(Ch, 0);
  EXPECT_EQ(Curd, get_topcurd(0));
  grph(sc::kLeft);  // before the earliest: nothing
  EXPECT_EQ(Curd, get_topcurd(0));
  EXPECT_TRUE(page_is_as_drawn_afresh());
}

TEST_F(Marks, AMarkInsideATimePositionIsReachedFromBothSides) {
  quarters(0, 6);
  mark_at(0, 48);
  mark_at(0, 96);
  cursor_at(0, 48);
  const Bytes program = {0xC0, 5, 0, 0};  // put in front of the marked note
  ASSERT_TRUE(insert_bytes(Curd, program.data(), 4));
  cursor_at(0, 120);
  grph(sc::kLeft);
  EXPECT_EQ(Tonty, 96u);
  grph(sc::kLeft);
  EXPECT_EQ(Tonty, 48u);
  EXPECT_EQ(Curd, at(0, 8));  // the position's start, the program change
  grph(sc::kRight);
  EXPECT_EQ(Tonty, 96u);
  grph(sc::kLeft);
  EXPECT_EQ(Tonty, 48u);
  grph(sc::kLeft);
  EXPECT_EQ(Curd, get_topcurd(0));
}

TEST_F(Marks, MarksFollowTheirRecordsAndGoWithThem) {
  append(0, cat({n(60, 24), n(62, 24), n(64, 24), n(65, 24)}));
  mark_at(0, 48);  // on 64
  mark_at(0, 72);  // on 65
  cursor_at(0, 0);
  play({50});  // a note entered before both
  EXPECT_EQ(*Marker_table[1].position, 64);
  EXPECT_EQ(*Marker_table[0].position, 65);
  EXPECT_TRUE(on_record(Marker_table[0].position) && on_record(Marker_table[1].position));
  cursor_at(0, get_tonty(Marker_table[1].position));  // 64, now later
  dispatch_key(Plain_keys, sc::kDel);
  EXPECT_EQ(numbers(), std::vector<int>{2});  // mark 1 went with its record
  EXPECT_EQ(*Marker_table[0].position, 65);
  // Re-lengthening the record in front (a longer step, one byte more).
  cursor_at(0, get_tonty(Marker_table[0].position) - 24);
  Cur.st = 200;
  dispatch_key(Plain_keys, sc::kSpace);
  EXPECT_EQ(*Marker_table[0].position, 65);
  EXPECT_TRUE(on_record(Marker_table[0].position));
}

TEST_F(Marks, AnAreaDeletedUnderAMarkTakesTheMark) {
  quarters(0, 6);
  mark_at(0, 48);
  mark_at(0, 120);
  cursor_at(0, 24);
  grph(sc::kS);
  cursor_at(0, 72);
  grph(sc::kE);
  grph(sc::kDel);
  EXPECT_EQ(numbers(), std::vector<int>{2});
  EXPECT_EQ(Marker_table[0].position, at(0, 8));
  cursor_at(0, 0);
  grph(sc::kRight);
  EXPECT_EQ(Tonty, 48u);
}

TEST_F(Marks, EachMarkIsDrawnAsItsDigitInABox) {
  quarters(0, 4);
  mark_at(0, 24);
  mark_at(0, 48);
  const uint8_t* p = platform::display().plane();
  auto px = [&](int x, int y) { return p[(kSystemTop + y) * platform::kScreenWidth + kSystemLeft + x]; };
  for (int k = 1; k <= 2; ++k) {
    SCOPED_TRACE(k);
    int cx = static_cast<int>(step_x(24 * k)) + 7;
    EXPECT_EQ(px(cx, 2), C_marker);
    EXPECT_EQ(px(cx + 18, 2), C_marker);
    EXPECT_EQ(px(cx + 18, 113), C_marker);
    EXPECT_EQ(px(cx, 60), C_marker);
    EXPECT_NE(px(cx + 1, 60), C_marker);
  }
  int cx = static_cast<int>(step_x(24)) + 7;  // digit 1: one upright at x 2
  for (int y = 0; y < 7; ++y) EXPECT_EQ(px(cx + 4, 5 + y), C_marker);
  EXPECT_NE(px(cx + 3, 5), C_marker);
  cx = static_cast<int>(step_x(48)) + 7;  // digit 2: its bottom row
  for (int x = 0; x < 5; ++x) EXPECT_EQ(px(cx + 2 + x, 11), C_marker);
  EXPECT_TRUE(page_is_as_drawn_afresh());
  mark_at(0, 24);  // removed: the staff lines come back
  cx = static_cast<int>(step_x(24)) + 7;
  EXPECT_NE(px(cx, 60), C_marker);
  EXPECT_EQ(px(cx, kUpperTop), C_line);
}

}  // namespace
}  // namespace stepstaff::test
