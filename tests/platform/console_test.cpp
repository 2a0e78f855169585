#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/display.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
using namespace platform;
namespace {

class ConsoleTest : public SimFixture {
 protected:
  // Columns [from, to) of a text row (0-based).
  std::string cols(int r, int from, int to) { return row(r).substr(from, to - from); }
};

TEST_F(ConsoleTest, WindowWrapsAndScrollsInsideItself) {
  con::cputs("outside");
  con::window(11, 3, 15, 4);
  con::textattr(0x40);
  con::cputs("abcdefghijklmnop");  // 16 characters in a 5 x 2 window
  EXPECT_EQ(cols(2, 10, 15), "klmno");
  EXPECT_EQ(cols(3, 10, 15), "p    ");
  con::cputs("\n");
  EXPECT_EQ(cols(2, 10, 15), "p    ");
  EXPECT_EQ(cols(3, 10, 15), "     ");
  EXPECT_EQ(cols(0, 0, 7), "outside");
  EXPECT_EQ(cols(2, 9, 10), " ");
  EXPECT_EQ(cols(2, 15, 16), " ");
  EXPECT_EQ(display().text[3][10].attr, 0x40) << "a new line takes the attribute";
  EXPECT_EQ(con::wherex(), 1);
  EXPECT_EQ(con::wherey(), 2);
}

TEST_F(ConsoleTest, TheLastColumnWrapsOnlyWithTheNextCharacter) {
  con::cputs("top");
  con::gotoxy(1, 25);
  con::cputs(std::string(80, 'x').c_str());
  EXPECT_EQ(cols(0, 0, 3), "top") << "filling row 25 does not scroll";
  con::putch('y');
  EXPECT_EQ(cols(23, 0, 3), "xxx");
  EXPECT_EQ(cols(24, 0, 2), "y ");
}

TEST_F(ConsoleTest, ControlCharacters) {
  con::cputs("abc\rX\bY\nZ");
  EXPECT_EQ(cols(0, 0, 3), "Ybc");
  EXPECT_EQ(cols(1, 0, 1), "Z");
  con::gotoxy(3, 2);
  con::clreol();
  EXPECT_EQ(cols(1, 0, 1), "Z");
  EXPECT_EQ(con::cprintf("%03d|%s", 7, "ok"), 6);
  EXPECT_EQ(cols(1, 2, 8), "007|ok");
}

TEST_F(ConsoleTest, FullWidthCharactersKeepTheirPairsWhole) {
  con::window(1, 1, 5, 3);
  con::cputs("abcd\xE3\x81\x82");  // no room for two cells at column 5: wraps
  EXPECT_EQ(row(0).substr(0, 5), "abcd ");
  EXPECT_EQ(row(1).substr(0, 5), "\xE3\x81\x82  ");
  con::gotoxy(2, 2);
  con::putch('z');  // over the right half: the left half goes too
  EXPECT_EQ(row(1).substr(0, 3), " z ");
  EXPECT_EQ(display().text[1][0].wide, 0);
}

TEST_F(ConsoleTest, GettextPuttextRoundTrip) {
  con::textattr(0xA4);
  con::cputs("hello \xE6\xBC\xA2!");
  const int bytes = con::text_bytes(1, 1, 10, 2);
  ASSERT_EQ(bytes, 10 * 2 * 4);
  std::vector<uint32_t> saved(bytes / 4);
  con::gettext(1, 1, 10, 2, saved.data());
  const std::string before = row(0);
  con::textattr(0xE0);
  con::clrscr();
  EXPECT_EQ(row(0), std::string(80, ' '));
  con::puttext(1, 1, 10, 2, saved.data());
  EXPECT_EQ(row(0), before);
  EXPECT_EQ(display().text[0][6].wide, 1);
  EXPECT_EQ(display().text[0][0].attr, 0xA4);
  EXPECT_EQ(con::text_bytes(5, 1, 4, 1), 0) << "an empty rectangle";
}

TEST_F(ConsoleTest, GetchGivesDialogCodes) {
  struct Case {
    const char* key;
    int code;
  } cases[] = {{"up", 0x0B}, {"down", 0x0A}, {"left", 0x08}, {"right", 0x0C},
               {"enter", 0x0D}, {"esc", 0x1B}, {"shift+3", '#'}, {"ctrl+c", 0x03}};
  uint64_t t = 1000;
  sim().schedule_keys(t, "f1");  // no character: not for dialogs
  for (const Case& c : cases) ASSERT_TRUE(sim().schedule_keys(t += 300'000, c.key)) << c.key;
  for (const Case& c : cases) EXPECT_EQ(con::getch(), c.code) << c.key;
  EXPECT_THROW(con::getch(), SimStarved);
}

TEST_F(ConsoleTest, GetlineEchoesAndEdits) {
  struct Case {
    const char* typed;
    int max_len;
    const char* result;
    const char* echo;
  } cases[] = {
      {"abc\\bd\\r", 10, "abd", "abd "},
      {"12345\\r", 3, "123", "123 "},
      {"\\b\\bx\\r", 10, "x", "x   "},
      {"abc\\e", 10, "", "abc "},
  };
  for (const Case& c : cases) {
    con::clrscr();
    script(std::string("type ") + c.typed);
    char buf[16];
    EXPECT_EQ(con::getline(buf, c.max_len), int(std::string(c.result).size())) << c.typed;
    EXPECT_STREQ(buf, c.result) << c.typed;
    EXPECT_EQ(cols(0, 0, 4), c.echo) << c.typed;
  }
}

TEST_F(ConsoleTest, TheCursorLeftWhereItIsDoesNotChangeThePicture) {
  con::gotoxy(4, 3);
  const uint64_t placed = display().generation();
  con::gotoxy(4, 3);
  con::cursor_visible(con::cursor_shown());
  EXPECT_EQ(display().generation(), placed) << "nothing to redraw";
  con::gotoxy(5, 3);
  EXPECT_NE(display().generation(), placed) << "the cursor moved";
  con::gotoxy(1, 25);
  con::cputs(std::string(80, 'x').c_str());  // the cursor stays in the last column
  const uint64_t at_edge = display().generation();
  con::cputs("");
  con::putch('y');
  EXPECT_NE(display().generation(), at_edge) << "new text always shows";
}

}  // namespace
}  // namespace stepstaff::test
