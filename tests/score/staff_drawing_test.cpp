#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "score/glyphs.h"
#include "score_screens.h"

namespace stepstaff::test {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Pixels of colour c in the screen rectangle.
Pixels pixels(int x1, int y1, int x2, int y2, int c) {
  Pixels p;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (px(x, y) == c) p.insert({x, y});
  return p;
}

// Screen coordinates of system 0: the glyph origin of a note at staff
// position dk, xn steps into the page.
int note_x(long xn) { return 52 + static_cast<int>(xn * Step_size / Division) + 4; }
int note_y(int dk) { return 37 + staff_y(dk); }

class StaffDrawing : public ScoreTest {
 protected:
  // Draws track ch of the page from its first record.
  void draw(int ch = 0) {
    del_onp(0, ch);
    viewport(0, ch);
    list_out(0, get_topcurd(ch));
  }
  Pixels system_notes(int k = 0) { return pixels(52, 37 + 114 * k - 8, 639, 150 + 114 * k, C_onp); }
  // A stem pixel may lie under a ledger line drawn for a higher note.
  static bool stem_pixel(int x, int y) {
    int local = y - 37;
    bool ledger = local <= 29 && (29 - local) % 6 == 0;
    return px(x, y) == C_onp || (ledger && px(x, y) == C_line);
  }
  bool stem_up_at(long xn, int dk) {
    for (int r = 0; r <= 14; ++r)
      if (!stem_pixel(note_x(xn) + 8, note_y(dk) + r)) return false;
    return true;
  }
  bool stem_down_at(long xn, int dk) {
    for (int r = 19; r <= 32; ++r)
      if (px(note_x(xn) + 1, note_y(dk) + r) != C_onp) return false;
    return true;
  }
};

TEST_F(StaffDrawing, StemDirectionFollowsTheLowestNote) {
  struct Case {
    std::vector<int> notes;  // in record order, the last carries the step
    int lowest_dk;
    bool down;
  };
  const Case cases[] = {
      {{83}, 27, false},     {{84}, 28, true},      {{88, 84}, 28, true},
      {{91, 83}, 27, false}, {{60, 64, 67}, 14, false}, {{96}, 35, true},
  };
  for (const Case& c : cases) {
    SetUp();
    for (size_t i = 0; i < c.notes.size(); ++i) note(0, c.notes[i], i + 1 == c.notes.size() ? 24 : 0);
    draw();
    EXPECT_EQ(stem_down_at(0, c.lowest_dk), c.down) << c.notes[0];
    EXPECT_EQ(stem_up_at(0, c.lowest_dk), !c.down) << c.notes[0];
  }
}

TEST_F(StaffDrawing, ChordMembersHaveNoFlagsAndTheEndNoteHasOne) {
  note(0, 60, 0), note(0, 64, 0), note(0, 67, 12);  // eighth-note chord, stems up
  draw();
  Pixels got = system_notes();
  Pixels want;
  auto add = [&](int entry, int count, int dk) {
    for (int i = 0; i < count; ++i)
      want.insert({note_x(0) + Onpu[entry][2 + 2 * i], note_y(dk) + Onpu[entry][3 + 2 * i]});
  };
  add(6, Onpu[6][1], 14);
  add(6, Onpu[6][1], 16);
  add(6, Onpu[6][0], 18);  // the highest note carries the flag
  EXPECT_EQ(got, want);
}

TEST_F(StaffDrawing, LedgerLines) {
  struct Case {
    int note;
    std::vector<int> lines;  // local y of the lines expected
  };
  const Case cases[] = {
      {60, {65}}, {59, {}}, {62, {}}, {36, {101, 107}}, {38, {101}}, {40, {101}}, {41, {}},
      {79, {}},   {81, {29}}, {84, {29, 23}}, {96, {29, 23, 17, 11, 5}},
  };
  const int candidates[] = {5, 11, 17, 23, 29, 65, 101, 107};
  for (const Case& c : cases) {
    SetUp();
    note(0, c.note, 24);
    draw();
    std::set<int> want(c.lines.begin(), c.lines.end());
    for (int y : candidates) {
      // The line runs from the glyph origin to 11 pixels right of it; its
      // right end lies clear of head and stem.
      bool line = px(note_x(0) + 11, 37 + y) == C_line && px(note_x(0), 37 + y) == C_line;
      EXPECT_EQ(line, want.count(y) > 0) << "note " << c.note << " y " << y;
      EXPECT_NE(px(note_x(0) + 12, 37 + y), C_line) << "note " << c.note << " y " << y;
    }
  }
}

TEST_F(StaffDrawing, AccidentalsInSharpAndFlatKeys) {
  struct Case {
    int key, note, cls, dk;  // dk: where the head is drawn
  };
  const Case cases[] = {
      {2, 66, kPlain, 17},  {2, 65, kNatural, 17}, {2, 61, kSharp, 14}, {2, 64, kPlain, 16},
      {7, 70, kRaised, 20}, {7, 71, kNatural, 20}, {7, 61, kFlat, 15},  {7, 62, kPlain, 15},
  };
  for (const Case& c : cases) {
    SetUp();
    Code = c.key;
    hanon_table(c.key);
    note(0, c.note, 24);
    draw();
    int x = note_x(0), y = note_y(c.dk);
    EXPECT_EQ(hanon(uint8_t(c.note)), c.cls);
    EXPECT_EQ(px(x + 4, y + 16), C_onp) << "head of " << c.note;
    // Each sign's own pixels, left of the head.
    bool sharp = px(x - 3, y + 13) == C_onp && px(x, y + 20) == C_onp;
    bool flat = px(x - 3, y + 11) == C_onp && px(x + 1, y + 17) == C_onp && px(x, y + 20) != C_onp;
    bool natural = px(x - 3, y + 13) == C_onp && px(x + 1, y + 21) == C_onp && px(x, y + 20) != C_onp;
    EXPECT_EQ(sharp, c.cls == kSharp) << c.key << " " << c.note;
    EXPECT_EQ(flat, c.cls == kFlat) << c.key << " " << c.note;
    EXPECT_EQ(natural, c.cls == kNatural) << c.key << " " << c.note;
    if (c.cls == kPlain || c.cls == kRaised) {
      EXPECT_TRUE(pixels(x - 5, y, x - 1, y + 22, C_onp).empty()) << c.key << " " << c.note;
    }
  }
}

TEST_F(StaffDrawing, AChordOfSixteenDrawsItsFirstFifteen) {
  static const int kWhite[16] = {36, 38, 40, 41, 43, 45, 47, 48, 50, 52, 53, 55, 57, 59, 60, 62};
  for (int i = 0; i < 16; ++i) note(0, kWhite[i], i == 15 ? 24 : 0);
  note(0, 72, 24);
  draw();
  Pixels sixteen = system_notes();
  SetUp();
  for (int i = 0; i < 15; ++i) note(0, kWhite[i], i == 14 ? 24 : 0);
  note(0, 72, 24);
  draw();
  EXPECT_EQ(sixteen, system_notes());
  EXPECT_NE(px(note_x(0) + 4, note_y(15) + 14), C_onp);  // the sixteenth note's head
  EXPECT_EQ(px(note_x(24) + 4, note_y(21) + 16), C_onp);  // the next position still comes
}

TEST_F(StaffDrawing, SymbolsStackAtMostFour) {
  // On track 1, so a fifth label would land inside system 0's area.
  for (uint8_t s : {0xA0, 0xB0, 0xC0, 0xD0, 0xE0}) put(1, {s, 1, 2, 0});
  note(1, 72, 24);
  // A position of controls only: labels, no note, and the time goes on.
  put(1, {0xB0, 7, 90, 0});
  put(1, {0xFF, 0x58, 0x04, 4, 2, 24, 8, 0xFF, 0x07, 0x00, 24});
  note(1, 72, 24);
  draw(1);
  for (int iy = 0; iy < 4; ++iy) {
    Pixels want;
    const uint8_t* e = Stat[iy];
    for (int i = 0; i < e[0]; ++i) want.insert({note_x(0) + e[1 + 2 * i], 151 + 20 - 8 * iy + e[2 + 2 * i]});
    EXPECT_EQ(pixels(52, 151 + 20 - 8 * iy, 100, 151 + 26 - 8 * iy, C_onp), want) << iy;
  }
  EXPECT_TRUE(pixels(52, 151 - 12, 100, 151 - 6, C_onp).empty());
  // CTRL then BEAT at step 24, with no note there; the note follows at 48.
  EXPECT_EQ(pixels(note_x(24), 151 + 20, note_x(24) + 22, 151 + 26, C_onp).size(), size_t(Stat[kStatCtrl][0]));
  EXPECT_EQ(pixels(note_x(24), 151 + 12, note_x(24) + 22, 151 + 18, C_onp).size(), size_t(Stat[kStatBeat][0]));
  EXPECT_TRUE(pixels(note_x(24), 151 + 27, note_x(24) + 20, 151 + 113, C_onp).empty());
  EXPECT_EQ(px(note_x(48) + 4, 151 + staff_y(21) + 16), C_onp);
}

TEST_F(StaffDrawing, EndOfTrackMark) {
  note(0, 72, 24);
  draw();
  int x = 52 + 96 + 6;
  for (int dx : {0, 3, 4, 5}) EXPECT_EQ(px(x + dx, 37 + 35), C_line) << dx;
  for (int dx : {1, 2, 6}) EXPECT_NE(px(x + dx, 37 + 40), C_line) << dx;
  EXPECT_TRUE(pixels(x + 7, 37, 639, 150, C_onp).empty());
  // Not while recording.
  SetUp();
  REALTIMEF = 1;
  note(0, 72, 24);
  draw();
  EXPECT_NE(px(x, 37 + 40), C_line);
}

TEST_F(StaffDrawing, BarLinesStartOneBarInWhenThePageStartsOnABar) {
  struct Case {
    uint32_t top;
    int first_x, second_x;  // local x of the bar lines, -1 for none
  };
  for (Case c : {Case{0, 384, -1}, Case{96, 384, -1}, Case{48, 192, -1}, Case{95, 4, 388}}) {
    SetUp();
    Top = c.top;
    note(0, 72, 300);  // the track's end lies beyond the page
    draw();
    for (int x = 0; x < 576; ++x)
      EXPECT_EQ(px(52 + x, 37 + 40) == C_line, x == c.first_x || x == c.second_x) << c.top << " x " << x;
  }
}

TEST_F(StaffDrawing, RepeatMarks) {
  put(0, {0xF5, 0x01, 0x00, 0x00});
  note(0, 72, 24);
  put(0, {0xF4, 2, 2, 0x00});
  note(0, 72, 24);
  draw();
  int start = 52 - 1, end = 52 + 96 - 1;
  EXPECT_EQ(px(start, 37 + 40), C_line);
  EXPECT_EQ(px(end, 37 + 40), C_line);
  for (int y : {42, 51, 78, 87}) {
    EXPECT_EQ(px(52 + 4, 37 + y), C_line);
    EXPECT_EQ(px(52 + 5, 37 + y + 1), C_line);
    EXPECT_EQ(px(52 + 96 - 4, 37 + y), C_line);
  }
  EXPECT_EQ(px(note_x(24) + 4, note_y(21) + 16), C_onp);
}

TEST_F(StaffDrawing, RestsAndNotesOutsideTheStaff) {
  rest(0, 24);
  note(0, 35, 24);  // display index -1
  note(0, 97, 24);  // 61
  note(0, 72, 24);
  draw();
  Pixels want;
  const uint8_t* e = Kyuf[4];
  for (int i = 0; i < e[0]; ++i) want.insert({note_x(0) + e[1 + 2 * i], 37 + 36 + e[2 + 2 * i]});
  EXPECT_EQ(pixels(52, 0, 52 + 95, 399, C_onp), want);
  EXPECT_TRUE(pixels(52 + 96, 0, 52 + 287, 399, C_onp).empty());
  EXPECT_TRUE(pixels(52 + 96, 0, 52 + 287, 399, C_line).size() == 10 * 192u);
  EXPECT_EQ(px(note_x(72) + 4, note_y(21) + 16), C_onp);
}

TEST_F(StaffDrawing, ClearingFromAPositionKeepsTheStaff) {
  note(0, 72, 24);
  note(0, 74, 24);
  draw();
  del_onp(24, 0);
  EXPECT_EQ(px(note_x(0) + 4, note_y(21) + 16), C_onp);
  EXPECT_TRUE(pixels(52 + 96, 37, 639, 150, C_onp).empty());
  // The lines come back as far as gosenfu draws them, to the right edge.
  EXPECT_EQ(px(52 + 576, 37 + 35), C_line);
  EXPECT_EQ(px(639, 37 + 35), C_line);
  // Past the page's right edge nothing is cleared, not even the last column.
  draw();
  nomal_view();
  GPSET(639, 40, C_onp);
  del_onp(10000, 0);
  EXPECT_EQ(px(639, 40), C_onp);
}

TEST_F(StaffDrawing, TheTestSong) {
  build_test_song(*this);
  draw_page();
  // Chord on middle C: the middle ledger line, stems up, the top note's stem.
  EXPECT_EQ(px(note_x(0) + 11, 37 + 65), C_line);
  EXPECT_TRUE(stem_up_at(0, 18));
  // The rest, then notes with ledger lines below.
  EXPECT_EQ(px(note_x(24) + Kyuf[6][1], 37 + 36 + Kyuf[6][2]), C_onp);
  EXPECT_EQ(px(note_x(36) + 11, 37 + 101), C_line);
  EXPECT_EQ(px(note_x(42) + 11, 37 + 107), C_line);
  // CTRL and TEMP above the high A, whose stem points down.
  EXPECT_EQ(pixels(note_x(48), 37 + 20, note_x(48) + 22, 37 + 26, C_onp).size() >= size_t(Stat[kStatCtrl][0]), true);
  EXPECT_TRUE(stem_down_at(48, 33));
  // Both chords of the right half.
  EXPECT_FALSE(stem_down_at(84, 27));
  EXPECT_TRUE(stem_down_at(96, 28));
  // The end mark after the last note.
  EXPECT_EQ(px(52 + 4 * 126 + 6, 37 + 40), C_line);
  // Track 2 on system 2: four labels, the fifth left out.
  EXPECT_FALSE(pixels(note_x(0), 265 - 4, note_x(0) + 22, 265 + 2, C_onp).empty());
  EXPECT_TRUE(pixels(note_x(0), 265 - 12, note_x(0) + 22, 265 - 6, C_onp).empty());
}

}  // namespace
}  // namespace stepstaff::test

namespace stepstaff::test {
namespace {

// Whatever the scale, octave and layout, a page's drawing stays on the score:
// the margins, the function-key bar and the palette keep their pixels.
TEST_F(StaffDrawing, ExtremeSettingsStayOnTheScore) {
  for (int division : {1, 24, 480})
    for (int step_size : {1, 3, 96, 768})
      for (int oct : {-10, -3, 0, 3, 10})
        for (int s_window : {-2, 1}) {
          SetUp();
          build_test_song(*this);
          note(2, 127, 0), note(2, 0, 0), note(2, 36, 0), note(2, 96, 1);
          draw_start_screen(2);
          std::vector<uint8_t> before(platform::display().plane(), platform::display().plane() + 640 * 400);
          Division = division, Step_size = step_size, Oct = oct, S_window = s_window;
          Width = page_width();
          draw_page();
          const uint8_t* after = platform::display().plane();
          int changed_outside = 0;
          for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x) {
              bool score = x >= 52 && y >= 17 && y <= 378;
              if (!score && before[y * 640 + x] != after[y * 640 + x]) ++changed_outside;
            }
          EXPECT_EQ(changed_outside, 0)
              << "division " << division << " step " << step_size << " oct " << oct << " window " << s_window;
        }
}

}  // namespace
}  // namespace stepstaff::test

namespace stepstaff::test {
namespace {

std::vector<long> area_calls;
std::vector<long> mark_calls;
int guide_calls = 0;

TEST_F(StaffDrawing, OtherModulesDrawingIsCalledInItsPlace) {
  note(0, 60, 24), note(0, 62, 0), note(0, 64, 24), note(0, 65, 24);
  uint8_t* top = get_topcurd(0);
  S_marker = top + size_of(top);                 // the chord at 24 ...
  E_marker = S_marker + 2 * size_of(S_marker);   // ... and nothing after it
  area_calls.clear(), mark_calls.clear(), guide_calls = 0;
  Area_column_on = [](long xn) { area_calls.push_back(xn); };
  Mark_on = [](long xn, const uint8_t*) { mark_calls.push_back(xn); };
  Mouse_guides_redraw = [] { ++guide_calls; };
  draw();
  EXPECT_EQ(area_calls, std::vector<long>{24});
  // Marks are asked for at every time position and at the end of the track.
  EXPECT_EQ(mark_calls, (std::vector<long>{0, 24, 48, 72}));
  new_page();
  header(1);
  EXPECT_EQ(guide_calls, 0);  // no mouse
  Mousef = 1;
  new_page();
  header(1);
  EXPECT_EQ(guide_calls, 2);
  Mousef = -2;
  Area_column_on = nullptr, Mark_on = nullptr, Mouse_guides_redraw = nullptr;
}

TEST_F(StaffDrawing, OneMarginWithTheUpperStaffOnly) {
  GVIEWPORT(0, 37, 52, 150);
  chord_header(3, 1);
  EXPECT_EQ(px(10, 37 + 35), C_line);
  EXPECT_NE(px(10, 37 + 71), C_line);
  EXPECT_EQ(count_color(0, 37 + 62, 52, 150, C_onp), 0);  // no lower signs
  EXPECT_GT(count_color(0, 37, 52, 37 + 61, C_onp), 0);
}

}  // namespace
}  // namespace stepstaff::test
