#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "editor/key_tables.h"
#include "platform/keyboard.h"

namespace stepstaff::test {
namespace {

namespace sc = platform::scan;

struct Line {
  int key;
  const char* name;
};

// The full GRPH and CTRL menus, line 1 on. A table may hold only some of
// these commands yet; those it holds must show these texts in this order.
const std::vector<Line> kGraphMenu = {
    {0x1E, "S:set Start_marker"},  {0x12, "E:set End_marker"},
    {0x2B, "C:Copy marker_area"},  {0x16, "U:octave_Up marker_area"},
    {0x1F, "D:octave_Down marker_area"}, {0x25, "L:Level_change"},
    {0x39, "DEL:delete maker_area"}, {0x18, "O:set shift_key"},
    {0x23, "J:phrase Jump"},       {0x11, "W:save QY10 sequence data"},
    {0x0B, " :Drum part menue"},   {0x10, "Q:Quit"},
};
const std::vector<Line> kCtrlMenu = {
    {0x19, "P:Program change"}, {0x2D, "B:pitch Bender"},   {0x25, "L:channeL pressure"},
    {0x1F, "D:modulation Depth"}, {0x22, "H:breath control"}, {0x20, "F:Foot control"},
    {0x18, "O:portamento time"}, {0x2C, "V:main Volume"},    {0x11, "W:control sW"},
    {0x14, "T:Tempo"},          {0x12, "E:Exclusive"},      {0x2A, "X:teXt"},
    {0x13, "R:Repeat"},         {0x1E, "S:repeat Start"},   {0x29, "Z:undo"},
    {0x15, "Y:redo"},
};
// Keys of those tables that work without a menu line.
const std::set<int> kGraphUnlisted = {0x14, 0x2F, 0x3B, 0x3C};
const std::set<int> kCtrlUnlisted = {0x3F, 0x44, 0x4A};

struct MenuCase {
  const char* name;
  const KeyTable* table;
  const char* title;
  const std::vector<Line>* menu;
  const std::set<int>* unlisted;
};
const MenuCase kMenus[] = {
    {"GRPH", &Grph_keys, "     Graph command", &kGraphMenu, &kGraphUnlisted},
    {"CTRL", &Ctrl_keys, "   Control code write", &kCtrlMenu, &kCtrlUnlisted},
};

TEST(KeyTables, NoKeyIsListedTwiceInATable) {
  for (const KeyTable* t : {&Plain_keys, &Shift_keys, &Ctrl_keys, &Grph_keys}) {
    std::set<int> seen;
    for (size_t i = 0; i < t->count; ++i) {
      EXPECT_TRUE(seen.insert(t->commands[i].key).second) << "key " << int(t->commands[i].key);
      EXPECT_NE(t->commands[i].run, nullptr);
    }
  }
}

TEST(KeyTables, MenuCommandsCarryTheirMenuTextsInMenuOrder) {
  for (const MenuCase& m : kMenus) {
    SCOPED_TRACE(m.name);
    size_t next = 0;  // the first menu line the next labelled command may take
    bool labelled_part = true;
    for (size_t i = 0; i < m.table->count; ++i) {
      const KeyCommand& c = m.table->commands[i];
      if (!c.label) {
        labelled_part = false;
        EXPECT_TRUE(m.unlisted->count(c.key)) << "key " << int(c.key) << " needs its menu text";
        continue;
      }
      EXPECT_TRUE(labelled_part) << c.label << " comes after a key without a menu line";
      while (next < m.menu->size() && (*m.menu)[next].key != c.key) ++next;
      ASSERT_LT(next, m.menu->size()) << "key " << int(c.key) << " out of menu order";
      EXPECT_STREQ(c.label, (*m.menu)[next].name);
      ++next;
    }
  }
}

TEST(KeyTables, PlainAndShiftTablesHaveNoMenu) {
  for (const KeyTable* t : {&Plain_keys, &Shift_keys}) {
    EXPECT_EQ(t->menu_title, nullptr);
    for (size_t i = 0; i < t->count; ++i) EXPECT_EQ(t->commands[i].label, nullptr);
  }
}

TEST(KeyTables, MenuLinesAreTheTitleThenTheLabelledCommandsThenEmptyLines) {
  for (const MenuCase& m : kMenus) {
    SCOPED_TRACE(m.name);
    auto lines = menu_lines(*m.table);
    EXPECT_STREQ(lines[0].name, m.title);
    EXPECT_EQ(lines[0].key, 0);
    size_t n = 1;
    for (size_t i = 0; i < m.table->count; ++i) {
      const KeyCommand& c = m.table->commands[i];
      if (!c.label) continue;
      ASSERT_LT(n, lines.size());
      EXPECT_STREQ(lines[n].name, c.label);
      EXPECT_EQ(lines[n].key, c.key);
      // A clicked line gives a key the same table dispatches.
      EXPECT_EQ(find_key(*m.table, static_cast<uint8_t>(lines[n].key)), &c);
      ++n;
    }
    for (; n < lines.size(); ++n) {
      EXPECT_STREQ(lines[n].name, "") << "line " << n;
      EXPECT_EQ(lines[n].key, 0) << "line " << n;
    }
  }
}

TEST(KeyTables, EveryMenuTextFitsItsLine) {
  for (const MenuCase& m : kMenus) {
    EXPECT_LT(std::strlen(m.title), size_t{kMenuNameSize});
    EXPECT_LE(m.menu->size(), size_t{kMenuLines - 1});
    for (const Line& l : *m.menu) EXPECT_LT(std::strlen(l.name), size_t{kMenuNameSize}) << l.name;
  }
}

TEST(KeyTables, KeysAreFoundByTheirNamedScanCodes) {
  struct Case {
    const KeyTable* table;
    uint8_t key;
  } cases[] = {
      {&Plain_keys, sc::kZ},   {&Plain_keys, sc::kSlash}, {&Plain_keys, sc::kF1},
      {&Plain_keys, sc::kF8},  {&Shift_keys, sc::shifted_f(1)}, {&Shift_keys, sc::shifted_f(9)},
      {&Ctrl_keys, sc::kKp9},  {&Grph_keys, sc::kQ},     {&Grph_keys, sc::kJ},
      {&Grph_keys, sc::kS},    {&Grph_keys, sc::kDel},   {&Grph_keys, sc::kM},
      {&Grph_keys, sc::kLeft}, {&Grph_keys, sc::kRight},
  };
  for (const Case& c : cases) EXPECT_NE(find_key(*c.table, c.key), nullptr) << int(c.key);
  EXPECT_EQ(sc::shifted_f(1), 0x82);
  EXPECT_EQ(sc::shifted_f(10), 0x8B);
  EXPECT_EQ(sc::ctrl_f(1), 0x92);
}

}  // namespace
}  // namespace stepstaff::test
