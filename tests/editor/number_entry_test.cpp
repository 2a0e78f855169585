#include "score/number_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
namespace {

// What the first text row shows, without the trailing blanks.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Keys as the script types them: \b backspace, \r Enter, \e ESC.
struct DecimalCase {
  const char* keys;
  int result;
  long value;
  const char* echo;
};

class NumberEntryTest : public SimFixture {
 protected:
  // A clear screen, the cursor at its top left, then the keys. The last
  // case's keys are let go first, so the same key can start this one.
  void type(const std::string& keys) {
    sim().advance_ms(1000);
    platform::con::reset();
    platform::con::clrscr();
    script("type " + keys);
  }
  std::string echo() { return trimmed(row(0)); }
};

TEST_F(NumberEntryTest, GetIntTable) {
  const DecimalCase cases[] = {
      {"12\\b3\\r", 2, 13, "13"},
      {"\\r", 0, 0, ""},
      {"\\b\\b5\\r", 1, 5, "5"},     // backspace on an empty field: nothing
      {"12\\e", 0, 0, "12"},         // ESC empties the value, not the screen
      {"007\\r", 3, 7, "007"},
      {"32767\\r", 5, 32767, "32767"},
      {"32768\\r", -1, 0, "32768"},
      {"70000\\r", -1, 0, "70000"},
      {"1a-x.2 \\r", 2, 12, "12"},  // other keys: not taken, not echoed
      {"1234567890123456789\\r", -1, 0, "123456789012345"},
      {"0000000000000000042\\r", 15, 0, "000000000000000"},
  };
  for (const DecimalCase& c : cases) {
    SCOPED_TRACE(c.keys);
    type(c.keys);
    int16_t value = 99;
    EXPECT_EQ(get_int(&value), c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(echo(), c.echo);
  }
}

TEST_F(NumberEntryTest, GetLongTable) {
  const DecimalCase cases[] = {
      {"70000\\r", 5, 70000, "70000"},
      {"2147483647\\r", 10, 2147483647L, "2147483647"},
      {"2147483648\\r", -1, 0, "2147483648"},
      {"9\\b\\b\\b\\e", 0, 0, ""},
  };
  for (const DecimalCase& c : cases) {
    SCOPED_TRACE(c.keys);
    type(c.keys);
    int32_t value = 99;
    EXPECT_EQ(get_long(&value), c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(echo(), c.echo);
  }
}

struct HexCase {
  const char* keys;
  std::vector<uint8_t> bytes;  // what the buffer starts with after the call
  const char* echo;
};

TEST_F(NumberEntryTest, GetHexTable) {
  const HexCase cases[] = {
      {"F0 43 10\\r", {0xF0, 0x43, 0x10, 0xAA}, "F0 43 10"},
      {"f04310\\r", {0xF0, 0x43, 0x10, 0xAA}, "f0 43 10"},
      {"F04\\r", {0xF0, 0xAA}, "F0 4"},        // a lone last digit is dropped
      {"F0\\b\\r", {0xAA}, "F"},               // back over the pair's space too
      {"F0\\b7\\r", {0xF7, 0xAA}, "F7"},
      {"F0 43\\e", {0xAA}, "F0 43"},           // ESC: buffer untouched
      {"\\b GZ!\\r", {0xAA}, ""},
  };
  for (const HexCase& c : cases) {
    SCOPED_TRACE(c.keys);
    type(c.keys);
    std::vector<uint8_t> buf(kHexBytes + 1, 0xAA);
    EXPECT_EQ(get_hex(buf.data()), static_cast<int>(c.bytes.size()) - 1);
    EXPECT_EQ(std::vector<uint8_t>(buf.begin(), buf.begin() + c.bytes.size()), c.bytes);
    EXPECT_EQ(echo(), c.echo);
  }
}

TEST_F(NumberEntryTest, GetHexTakesAtMost99Digits) {
  type(std::string(101, '1') + "\\r");
  std::vector<uint8_t> buf(kHexBytes + 1, 0xAA);
  EXPECT_EQ(get_hex(buf.data()), kHexBytes);
  EXPECT_EQ(buf[kHexBytes - 1], 0x11);
  EXPECT_EQ(buf[kHexBytes], 0xAA);
}

TEST(CharacterClasses, DigitsAndHexDigits) {
  const struct {
    int c, is_dec, is_hex_, dec, hex;
  } cases[] = {
      {'0', '0', '0', 0, 0},       {'9', '9', '9', 9, 9},
      {'A', 0xFF, 'A', 0xFF, 10},  {'f', 0xFF, 'f', 0xFF, 15},
      {'F', 0xFF, 'F', 0xFF, 15},  {'G', 0xFF, 0xFF, 0xFF, 0xFF},
      {'/', 0xFF, 0xFF, 0xFF, 0xFF}, {':', 0xFF, 0xFF, 0xFF, 0xFF},
      {'@', 0xFF, 0xFF, 0xFF, 0xFF}, {'`', 0xFF, 0xFF, 0xFF, 0xFF},
      {' ', 0xFF, 0xFF, 0xFF, 0xFF}, {0x0D, 0xFF, 0xFF, 0xFF, 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(is_decimal(c.c), c.is_dec);
    EXPECT_EQ(is_hex(c.c), c.is_hex_);
    EXPECT_EQ(to_decimal(c.c), c.dec);
    EXPECT_EQ(to_hex(c.c), c.hex);
  }
}

}  // namespace
}  // namespace stepstaff::test
