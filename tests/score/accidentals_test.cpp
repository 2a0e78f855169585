#include "score/accidentals.h"

#include <gtest/gtest.h>

namespace stepstaff::test {
namespace {

TEST(Accidentals, StaffPositions) {
  EXPECT_EQ(Dnk_code[0], 0);
  EXPECT_EQ(Dnk_code[1], 0);   // C sharp on C
  EXPECT_EQ(Dnk_code[4], 2);   // E
  EXPECT_EQ(Dnk_code[11], 6);  // B
  EXPECT_EQ(Dnk_code[24], 14);  // middle C on the middle line
  EXPECT_EQ(Dnk_code[59], 34);
  EXPECT_EQ(Dnk_code[60], 35);
  EXPECT_EQ(Dnk_code[61], 35);
}

struct ClassCase {
  int key;
  int note;
  int cls;
};

class AccidentalClass : public ::testing::TestWithParam<ClassCase> {};

TEST_P(AccidentalClass, ByKeyAndNote) {
  const ClassCase& c = GetParam();
  hanon_table(c.key);
  EXPECT_EQ(hanon(static_cast<uint8_t>(c.note)), c.cls) << "key " << c.key << " note " << c.note;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AccidentalClass,
    ::testing::Values(
        // No signature: black keys are sharps, nothing else is marked.
        ClassCase{1, 61, kSharp}, ClassCase{1, 70, kSharp}, ClassCase{1, 60, kPlain},
        ClassCase{1, 65, kPlain}, ClassCase{1, 1, kSharp}, ClassCase{1, 118, kSharp},
        // One sharp: F sharp is plain, F takes a natural, C sharp a sharp.
        ClassCase{2, 66, kPlain}, ClassCase{2, 65, kNatural}, ClassCase{2, 61, kSharp},
        ClassCase{2, 5, kNatural},
        // Five sharps: all black keys plain, their letters' naturals marked.
        ClassCase{6, 70, kPlain}, ClassCase{6, 69, kNatural}, ClassCase{6, 64, kPlain},
        // One flat: B flat on B without sign, B natural, C sharp as D flat.
        ClassCase{7, 70, kRaised}, ClassCase{7, 71, kNatural}, ClassCase{7, 61, kFlat},
        ClassCase{7, 64, kPlain},
        // Five flats.
        ClassCase{11, 66, kRaised}, ClassCase{11, 67, kNatural}, ClassCase{11, 60, kPlain},
        // Notes 120-127 lie in no list.
        ClassCase{1, 121, kPlain}, ClassCase{7, 122, kPlain}, ClassCase{11, 127, kPlain}));

TEST(Accidentals, KeyOutsideRangeKeepsTheLists) {
  hanon_table(7);
  for (int bad : {0, 12, -1, 255}) {
    hanon_table(bad);
    EXPECT_EQ(hanon(70), kRaised);
    EXPECT_EQ(hanon(61), kFlat);
  }
}

TEST(Accidentals, ListsHoldFiftyNotesAndTheEnd) {
  hanon_table(1);
  EXPECT_EQ(Sh[0], 1);
  EXPECT_EQ(Sh[49], 118);
  EXPECT_EQ(Sh[50], 255);
  EXPECT_EQ(Fl[0], 255);
  EXPECT_EQ(Nt[0], 255);
}

TEST(Accidentals, MousePitchTable) {
  onk_table(1);
  EXPECT_EQ(Onk_code[0], 0);
  EXPECT_EQ(Onk_code[3], 5);
  EXPECT_EQ(Onk_code[35], 60);
  EXPECT_EQ(Onk_code[36], 255);
  onk_table(3);  // F sharp, C sharp
  EXPECT_EQ(Onk_code[3], 6);
  EXPECT_EQ(Onk_code[0], 1);
  EXPECT_EQ(Onk_code[28], 49);
  EXPECT_EQ(Onk_code[35], 60);  // the top C is never raised
  onk_table(8);  // B flat, E flat
  EXPECT_EQ(Onk_code[6], 10);
  EXPECT_EQ(Onk_code[2], 3);
  EXPECT_EQ(Onk_code[5], 9);
  onk_table(11);
  EXPECT_EQ(Onk_code[34], 58);
  EXPECT_EQ(Onk_code[35], 60);
  onk_table(0);
  for (int i = 0; i < 37; ++i) EXPECT_EQ(Onk_code[i], ONK_code[i]);
}

}  // namespace
}  // namespace stepstaff::test
