// The event list's texts of each record kind: the row of numbers, the
// current field, the kind label and the data rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/event_rows.h"

namespace stepstaff::test {
namespace {

using Bytes = std::vector<uint8_t>;

struct RowCase {
  Bytes record;
  const char* row;
  const char* fields[4];
  const char* label;
};

const Bytes kTempo120 = {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0xFF, 0x06, 0x00, 0x00};

TEST(EventRows, EachKindHasItsRowFieldsAndLabel) {
  const RowCase cases[] = {
      {{60, 100, 16, 24}, "  60 100    16    24", {"  60", " 100", "    16", "    24"}, "Note                "},
      {{60, 100, 0x81, 0x00, 0x81, 0x00}, "  60 100   128   128", {"  60", " 100", "   128", "   128"}, "Note                "},
      {{0x80, 0, 0, 0x60}, " 128   0     0    96", {" 128", "   0", "     0", "    96"}, "Note                "},
      {{0xA0, 60, 10, 0}, "  a0  60    10     0", {"  a0", "  60", "    10", "     0"}, "Key pressure        "},
      {{0xB0, 7, 100, 0}, "  b0   7   100     0", {"  b0", "   7", "   100", "     0"}, "Main volume         "},
      {{0xB0, 91, 40, 0}, "  b0  91    40     0", {"  b0", "  91", "    40", "     0"}, "Ctrl change"},
      {{0xC0, 5, 0, 0x18}, "  c0   5   ---    24", {"  c0", "   5", "   ---", "    24"}, "Prog change         "},
      {{0xD0, 30, 0, 0}, "  d0  30   ---     0", {"  d0", "  30", "   ---", "     0"}, "Ch  pressure        "},
      {{0xE0, 0, 64, 0}, "  e0   0    64     0", {"  e0", "   0", "    64", "     0"}, "Pitch bender        "},
      {{0xF5, 1, 0, 0}, "  f5   1     0     0", {"  f5", "   1", "     0", "     0"}, "Repeat              "},
      {{0xF4, 3, 3, 0}, "  f4   3     3     0", {"  f4", "   3", "     3", "     0"}, "Repeat              "},
      {kTempo120, "  ff  51     3     0", {"  ff", "  51", "     3", "     0"}, "Tempo =120       "},
      {{0xFF, 0x01, 0x02, 'h', 'i', 0xFF, 0x05, 0x00, 0x30}, "  ff   1     2    48", {"  ff", "   1", "     2", "    48"}, "Text                "},
      {{0xFF, 0x58, 0x04, 4, 2, 0, 0, 0xFF, 0x07, 0x00, 0x00}, "  ff  58     4     0", {"  ff", "  58", "     4", "     0"}, "Beat                "},
      {{0xFF, 0x7F, 0x01, 9, 0xFF, 0x04, 0x00, 0x00}, "  ff  7f     1     0", {"  ff", "  7f", "     1", "     0"}, ""},
      {{0xF0, 0x03, 0x43, 0x10, 0xF7, 0xF0, 0x05, 0x00, 0x00}, "  f0   3    67     0", {"  f0", "   3", "    67", "     0"}, "Exclusive           "},
      {{0xFD}, "  fd EOT           ", {"  fd", " EOT", "      ", "     "}, "           "},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(record_row(c.record.data()), c.row);
    for (int item = 0; item < 4; ++item) EXPECT_EQ(field_text(c.record.data(), item), c.fields[item]) << item;
    EXPECT_EQ(kind_label(c.record.data()), c.label);
  }
}

TEST(EventRows, ALongStepIsCutToTheRow) {
  Bytes note = {60, 100, 16, 0x81, 0x80, 0x80, 0x00};  // step 2,097,152
  EXPECT_EQ(record_row(note.data()), "  60 100    16209715");
  EXPECT_EQ(field_text(note.data(), 3), "209715");
}

TEST(EventRows, ExclusiveBytesSevenToARowUpToTheEnd) {
  Bytes sysex = {0xF0, 10, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7,
                 0xF0, 12, 0x00, 0x00};
  EXPECT_EQ(data_text(sysex.data()), "41 10 42 12 40 00 7f00 41");
  EXPECT_EQ(data_text(sysex.data()).substr(20), "00 41");
  Bytes long_one = {0xF0, 30};
  for (int i = 0; i < 30; ++i) long_one.push_back(static_cast<uint8_t>(i));
  long_one.insert(long_one.end(), {0xF0, 32, 0x00, 0x00});
  std::string text = data_text(long_one.data());
  EXPECT_EQ(text.size(), 60u);  // 21 bytes, three rows
  EXPECT_EQ(text.substr(40), "0e 0f 10 11 12 13 14");
}

TEST(EventRows, TextAndTempo) {
  Bytes text = {0xFF, 0x01, 0x05, 'h', 'e', 'l', 'l', 'o', 0xFF, 0x08, 0x00, 0x00};
  EXPECT_EQ(data_text(text.data()), "hello");
  EXPECT_EQ(data_text(kTempo120.data()), "");
  EXPECT_EQ(tempo_bpm(kTempo120.data()), 120);
  Bytes slow = {0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0xFF, 0x06, 0x00, 0x00};  // 1,000,000 us
  EXPECT_EQ(kind_label(slow.data()), "Tempo = 60       ");
}

}  // namespace
}  // namespace stepstaff::test
