#include <gtest/gtest.h>

#include "editor/editor_fixture.h"
#include "score/step_entry.h"
#include "song/note_value.h"
#include "song/track.h"

namespace stepstaff::test {
namespace {

using Passage = EditorTest;

// A long passage entered chord by chord, across many page turns, with
// lengths, chord sizes, ledger-line and accidental notes and rests mixed:
// after every entry the page equals a fresh draw of the same song.
TEST_F(Passage, EveryPageStaysDrawnAsAFreshDrawWouldDrawIt) {
  const int kLengths[] = {6, 4, 8, 5, 6, 3, 9, 7};
  const uint8_t kRoots[] = {60, 62, 57, 65, 48, 72, 53, 67, 61, 44, 79, 58};
  int turns = 0;
  uint32_t last_top = Top;
  for (int i = 0; i < 500; ++i) {
    choose_length(kLengths[i % 8]);
    choose_gate(1 + i % 3);
    uint8_t root = kRoots[i % 12];
    if (i % 17 == 16) {
      enter_rest();
    } else {
      switch (i % 4) {
        case 0: play({root}); break;
        case 1: play({uint8_t(root + 4), uint8_t(root + 7), root}); break;
        case 2: play({root, uint8_t(root + 3)}); break;
        default: play({uint8_t(root + 12), root, uint8_t(root + 7), uint8_t(root + 16)}); break;
      }
    }
    ASSERT_FALSE(chord_open());
    if (Top != last_top) ++turns;
    last_top = Top;
    ASSERT_TRUE(page_is_as_drawn_afresh()) << "after entry " << i << " at tick " << Tonty;
  }
  EXPECT_EQ(*Curd, 0xFD);
  EXPECT_EQ(Tonty, get_tonty(Curd));
  EXPECT_GT(turns, 30);
}

TEST_F(Passage, ChordsEnteredInFrontOfTheSongKeepThePageRight) {
  for (int i = 0; i < 40; ++i) play({uint8_t(50 + i % 20)});
  goto_home();
  for (int i = 0; i < 40; ++i) {
    choose_length(i % 2 ? 4 : 8);
    play({uint8_t(70 - i % 20), uint8_t(74 - i % 20)});
    ASSERT_TRUE(page_is_as_drawn_afresh()) << "after entry " << i;
  }
  EXPECT_EQ(Tonty, get_tonty(Curd));
}

}  // namespace
}  // namespace stepstaff::test
