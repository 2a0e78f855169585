#include "score/glyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace stepstaff::test {
namespace {

// Full and chord-member point counts of each note glyph.
TEST(Glyphs, NoteCountsAndChordMembers) {
  const int up[11][2] = {{15, 15}, {36, 32}, {32, 32}, {50, 46}, {46, 46}, {81, 46},
                         {77, 46}, {91, 46}, {87, 46}, {92, 46}, {92, 46}};
  const int down[11][2] = {{15, 15}, {34, 30}, {30, 30}, {48, 44}, {44, 44}, {74, 44},
                           {70, 44}, {74, 44}, {70, 44}, {80, 44}, {0, 0}};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(Onpu[i][0], up[i][0]) << "entry " << i;
    EXPECT_EQ(Onpu[i][1], up[i][1]) << "entry " << i;
    EXPECT_EQ(Onpu[11 + i][0], down[i][0]) << "entry " << 11 + i;
    EXPECT_EQ(Onpu[11 + i][1], down[i][1]) << "entry " << 11 + i;
  }
}

std::set<std::pair<int, int>> note_points(int entry, int count) {
  std::set<std::pair<int, int>> s;
  for (int i = 0; i < count; ++i) s.insert({Onpu[entry][2 + 2 * i], Onpu[entry][3 + 2 * i]});
  return s;
}

TEST(Glyphs, NotePointsAreDistinctAndInTheirBoxes) {
  for (int e = 0; e < 22; ++e) {
    int n = Onpu[e][0];
    auto pts = note_points(e, n);
    EXPECT_EQ(static_cast<int>(pts.size()), n) << "entry " << e;
    bool down = e >= 11;
    for (auto [x, y] : pts) {
      EXPECT_LE(x, 15) << e;
      if (down) {
        EXPECT_GE(y, 14) << e;
        EXPECT_LE(y, 32) << e;
      } else {
        EXPECT_LE(y, 18) << e;
      }
    }
  }
}

TEST(Glyphs, StemsAndHeads) {
  // Stem up in column 8 from row 0 to the head; stem down in column 1, rows 19-32.
  for (int onp = 1; onp <= 9; ++onp) {
    auto up = note_points(onp, Onpu[onp][1]);
    for (int y = 0; y <= 14; ++y) EXPECT_TRUE(up.count({8, y})) << onp << " row " << y;
    auto down = note_points(onp + 11, Onpu[onp + 11][1]);
    for (int y = 19; y <= 32; ++y) EXPECT_TRUE(down.count({1, y})) << onp << " row " << y;
  }
  // Filled heads fill their middle, outlined ones do not.
  EXPECT_TRUE(note_points(4, 46).count({4, 16}));
  EXPECT_FALSE(note_points(2, 32).count({4, 16}));
  EXPECT_FALSE(note_points(0, 15).count({4, 16}));
  // A dot at columns 9-10, rows 17-18, left out of a chord member.
  auto dotted = note_points(3, Onpu[3][0]);
  auto member = note_points(3, Onpu[3][1]);
  EXPECT_TRUE(dotted.count({9, 17}) && dotted.count({10, 18}));
  EXPECT_FALSE(member.count({9, 17}));
}

TEST(Glyphs, SignsAndClefs) {
  EXPECT_EQ(Shs[0], 49);
  EXPECT_EQ(Fls[0], 37);
  EXPECT_EQ(Nts[0], 45);
  EXPECT_EQ(Shs[1], 2);
  EXPECT_EQ(Shs[2], 11);
  EXPECT_EQ(Fls[35], 3);  // the last bowl point (3, 18)
  EXPECT_EQ(Fls[36], 18);
  EXPECT_EQ(Nts[43], 6);  // the right stem ends at (6, 19)
  EXPECT_EQ(Nts[44], 19);
  // Clefs: every pair used, inside the margin left of the key signature.
  std::set<std::pair<int, int>> treble, bass;
  for (int i = 0; i < 123; ++i) treble.insert({Qnt[2 * i], Qnt[2 * i + 1]});
  for (int i = 0; i < 43; ++i) bass.insert({Pnt[2 * i], Pnt[2 * i + 1]});
  EXPECT_EQ(treble.size(), 123u);
  EXPECT_EQ(bass.size(), 43u);
  for (auto [x, y] : treble) EXPECT_TRUE(x >= 0 && x < 17 && y >= -4 && y <= 40);
  for (auto [x, y] : bass) EXPECT_TRUE(x >= 0 && x < 20 && y >= -2 && y <= 20);
}

TEST(Glyphs, RestsAndLabels) {
  EXPECT_EQ(Kyuf[0][0], 7);
  EXPECT_EQ(Kyuf[1][0], Kyuf[2][0] + 4);
  EXPECT_EQ(Kyuf[3][0], Kyuf[4][0] + 4);
  EXPECT_EQ(Kyuf[5][0], Kyuf[6][0] + 4);
  EXPECT_EQ(Kyuf[7][0], Kyuf[8][0] + 4);
  EXPECT_GT(Kyuf[9][0], Kyuf[8][0]);
  EXPECT_EQ(Kyuf[10][0], 21);
  for (int i = 0; i < 11; ++i) EXPECT_LE(1 + 2 * Kyuf[i][0], 130);
  for (int i = 0; i < 10; ++i) {
    ASSERT_LE(1 + 2 * Stat[i][0], 150);
    for (int k = 0; k < Stat[i][0]; ++k) {
      EXPECT_LT(Stat[i][1 + 2 * k], 23);
      EXPECT_LT(Stat[i][2 + 2 * k], 7);
    }
  }
}

}  // namespace
}  // namespace stepstaff::test
