// Text made printable and measured in text cells.
#include "screen/cell_text.h"

#include <gtest/gtest.h>

namespace stepstaff::test {
namespace {

TEST(CellText, ControlCharactersShowAsQuestionMarksAndWideOnesTakeTwoCells) {
  struct Case {
    const char* text;
    const char* shown;
    int cells;
  } cases[] = {
      {"a.mid", "a.mid", 5},
      {"a\nb.mid", "a?b.mid", 7},
      {"\t\r\x1b\x7f", "????", 4},
      {"c1\xC2\x85", "c1?", 3},                          // NEL, a C1 control
      {"\xE6\x9B\xB2.mid", "\xE6\x9B\xB2.mid", 6},       // 曲.mid
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", 3},     // été
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b", 3},             // a broken byte: U+FFFD
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(printable_text(c.text), c.shown) << c.text;
    EXPECT_EQ(text_cells(c.text), c.cells) << c.text;
  }
}

TEST(CellText, FittingCutsOnWholeCharactersAndMarksTheCut) {
  // 曲 is full-width.
  struct Case {
    const char* text;
    int cells;
    char mark;
    const char* fitted;
  } cases[] = {
      {"exactly13.mid", 13, '~', "exactly13.mid"},
      {"fourteen12.mid", 13, '~', "fourteen12.m~"},
      {"fourteen12.mid", 13, 0, "fourteen12.mi"},
      {"\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2.mid", 13, '~',
       "\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2~"},  // 12 cells and the mark
      {"a\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2", 13, '~',
       "a\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2\xE6\x9B\xB2~"},  // the sixth would be cut in half
      {"line\none\nline\ntwo", 8, '~', "line?on~"},
  };
  for (const Case& c : cases) {
    std::string f = fit_cells(c.text, c.cells, c.mark);
    EXPECT_EQ(f, c.fitted) << c.text;
    EXPECT_LE(text_cells(f.c_str()), c.cells) << c.text;
  }
}

}  // namespace
}  // namespace stepstaff::test
