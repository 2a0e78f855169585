#include <gtest/gtest.h>

#include <vector>

#include "platform/keyboard.h"
#include "support/sim_fixture.h"

namespace stepstaff::test {
using namespace platform;
namespace {

using namespace shift_bits;

TEST(KeyNames, ScanCodes) {
  struct Case {
    const char* name;
    int scan;
  } cases[] = {{"esc", 0x00},  {"1", 0x01},     {"0", 0x0A},     {"yen", 0x0D},   {"q", 0x10},
               {"@", 0x1A},    {"enter", 0x1C}, {"a", 0x1D},     {"]", 0x28},     {"z", 0x29},
               {"/", 0x32},    {"_", 0x33},     {"space", 0x34}, {"xfer", 0x35},  {"rollup", 0x36},
               {"rolldown", 0x37}, {"del", 0x39}, {"down", 0x3D},  {"help", 0x3F},  {"kp-", 0x40},
               {"kp7", 0x42},  {"kp+", 0x49},   {"kp0", 0x4E},   {"kp.", 0x50},   {"nfer", 0x51},
               {"stop", 0x60}, {"f1", 0x62},    {"f10", 0x6B},   {"shift", 0x70}, {"grph", 0x73},
               {"ctrl", 0x74}, {"F5", 0x66}};
  for (const Case& c : cases) {
    auto s = scan_code_of(c.name);
    ASSERT_TRUE(s.has_value()) << c.name;
    EXPECT_EQ(*s, c.scan) << c.name;
  }
  for (const char* bad : {"", "f11", "kp", "alt", "shift+a"}) EXPECT_FALSE(scan_code_of(bad)) << bad;
}

TEST(KeyNames, NamedScanCodesAreTheKeysOfTheirNames) {
  struct Case {
    const char* name;
    uint8_t scan;
  } cases[] = {{"1", scan::k1}, {"0", scan::k0}, {"-", scan::kMinus}, {"q", scan::kQ},
               {"o", scan::kO}, {"p", scan::kP}, {"@", scan::kAt}, {"[", scan::kLBracket},
               {"a", scan::kA}, {"j", scan::kJ}, {"l", scan::kL}, {"z", scan::kZ},
               {"m", scan::kM}, {",", scan::kComma}, {".", scan::kPeriod}, {"/", scan::kSlash},
               {"kp7", scan::kKp7}, {"kp9", scan::kKp9}, {"kp4", scan::kKp4}, {"kp6", scan::kKp6},
               {"kp1", scan::kKp1}, {"kp3", scan::kKp3}, {"kp0", scan::kKp0}, {"f2", scan::kF2},
               {"f6", scan::kF6}, {"f10", scan::kF10}};
  for (const Case& c : cases) EXPECT_EQ(scan_code_of(c.name), c.scan) << c.name;
  // The BIOS codes of shifted function keys are those key_data_for gives.
  for (int n = 1; n <= 10; ++n) {
    uint8_t f = uint8_t(scan::kF1 + n - 1);
    EXPECT_EQ(key_data_for(f, kShift).scan, scan::shifted_f(n)) << "f" << n;
    EXPECT_EQ(key_data_for(f, kCtrl).scan, scan::ctrl_f(n)) << "f" << n;
  }
}

TEST(KeyNames, CodesUnderShiftStates) {
  struct Case {
    int scan, shift, bios_scan, code;
  } cases[] = {
      {0x62, 0, 0x62, 0},          {0x62, kShift, 0x82, 0},     {0x6B, kShift, 0x8B, 0},
      {0x62, kCtrl, 0x92, 0},      {0x6B, kCtrl, 0x9B, 0},      {0x1D, 0, 0x1D, 'a'},
      {0x1D, kShift, 0x1D, 'A'},   {0x1D, kCaps, 0x1D, 'A'},    {0x1D, kCtrl, 0x1D, 0x01},
      {0x2C, kCtrl, 0x2C, 0x16},   {0x02, kShift, 0x02, '"'},   {0x0A, kShift, 0x0A, 0},
      {0x0C, kShift, 0x0C, '~'},   {0x0D, 0, 0x0D, '\\'},       {0x0D, kShift, 0x0D, '|'},
      {0x1A, kShift, 0x1A, '`'},   {0x26, kShift, 0x26, '+'},   {0x27, kShift, 0x27, '*'},
      {0x33, kShift, 0x33, '_'},   {0x1C, 0, 0x1C, 0x0D},       {0x00, 0, 0x00, 0x1B},
      {0x0E, 0, 0x0E, 0x08},       {0x0F, 0, 0x0F, 0x09},       {0x34, 0, 0x34, ' '},
      {0x3A, 0, 0x3A, 0x0B},       {0x3D, 0, 0x3D, 0x0A},       {0x3B, 0, 0x3B, 0x08},
      {0x3C, 0, 0x3C, 0x0C},       {0x3A, kShift, 0x3A, 0x0B},  {0x36, kShift, 0x36, 0},
      {0x42, 0, 0x42, '7'},        {0x49, 0, 0x49, '+'},        {0x35, 0, 0x35, 0},
      {0x10, kGrph, 0x10, 0},      {0x1B, kCtrl, 0x1B, 0x1B},
  };
  for (const Case& c : cases) {
    KeyData k = key_data_for(uint8_t(c.scan), c.shift);
    EXPECT_EQ(k.scan, c.bios_scan) << std::hex << c.scan << " shift " << c.shift;
    EXPECT_EQ(k.code, c.code) << std::hex << c.scan << " shift " << c.shift;
  }
}

class KeyboardTest : public SimFixture {};

TEST_F(KeyboardTest, HeldKeyIsSeenAfterTheBufferIsEmptied) {
  Keyboard& kb = keyboard();
  EXPECT_EQ(kb.peek_scan(), 0);
  kb.press(scan::kShiftKey, 0);
  kb.press(0x62, 0);  // SHIFT+f1
  EXPECT_EQ(kb.shift_state(), kShift);
  EXPECT_EQ(kb.peek_scan(), 0x82);
  kb.reset();
  EXPECT_FALSE(kb.has_key());
  EXPECT_EQ(kb.peek_scan(), 0x82) << "still held";
  kb.release(0x62, 1000);
  EXPECT_EQ(kb.peek_scan(), 0);
  kb.release(scan::kShiftKey, 1000);
  EXPECT_EQ(kb.shift_state(), 0);
}

TEST_F(KeyboardTest, TypematicRepeatAfterDelayThenSteadily) {
  Keyboard& kb = keyboard();
  kb.press(0x3C, 1000);
  kb.update(1000 + 499'999);
  EXPECT_EQ(kb.next_repeat_us(), 501'000u);
  kb.update(501'000);
  kb.update(541'000 - 1);
  kb.update(581'000);
  int n = 0;
  while (kb.has_key()) {
    EXPECT_EQ(kb.read().code, 0x0C);
    ++n;
  }
  EXPECT_EQ(n, 1 + 3);  // at 501, 541 and 581 ms
  kb.update(10'000'000);  // a long gap fills the buffer, which keeps 16
  n = 0;
  while (kb.has_key()) {
    kb.read();
    ++n;
  }
  EXPECT_EQ(n, Keyboard::kBufferSize);
  kb.release(0x3C, 10'000'000);
  EXPECT_FALSE(kb.next_repeat_us());
}

// The editor's loop as its keyboard poll paces it: look at the key; if it is
// the one of the last pass, empty the buffer and wait 80 ms; a key seen again
// runs only when it has been seen for more than eight passes; 50 ms more
// once that count reaches seven.
std::vector<int> dispatch_passes(SimMachine& m, int passes) {
  std::vector<int> out;
  int KEY = 0, num = 0;
  for (int pass = 0; pass < passes; ++pass) {
    int key = keyboard().peek_scan();
    if (key == KEY) {
      keyboard().reset();
      m.delay_ms(80);
    }
    if (key != KEY) num = 0;
    if (key != 0 && !(num >= 1 && num <= 8)) out.push_back(pass);
    if (num >= 7) m.delay_ms(50);
    ++num;
    KEY = key;
  }
  return out;
}

TEST_F(KeyboardTest, AShortPressRunsOnce) {
  sim().schedule_keys(200'000, "right");
  EXPECT_EQ(dispatch_passes(sim(), 30).size(), 1u);
}

TEST_F(KeyboardTest, AHeldKeyRunsOncePausesEightPassesThenEveryPass) {
  sim().schedule(200'000, [this] { sim().key_down(0x3C); });
  sim().schedule(3'000'000, [this] { sim().key_up(0x3C); });
  std::vector<int> d = dispatch_passes(sim(), 40);
  ASSERT_GE(d.size(), 5u);
  EXPECT_EQ(d[1] - d[0], 9);
  for (size_t i = 2; i < d.size(); ++i) EXPECT_EQ(d[i] - d[i - 1], 1);
  EXPECT_LT(d.back(), 30) << "stops soon after the release";
}

}  // namespace
}  // namespace stepstaff::test

namespace stepstaff::test {
using namespace platform;
namespace {

// A key a dialog tested or read is the dialog's while it stays down: the
// editor's look at the next key sees neither it nor its repeats.
TEST(KeyboardConsole, ATakenKeyAndItsRepeatsStayWithTheConsole) {
  for (bool by_test : {true, false}) {
    Keyboard kb;
    kb.press(scan::kBs, 0);
    ASSERT_EQ(kb.peek_scan(), scan::kBs);
    if (by_test)
      ASSERT_TRUE(kb.has_key());  // a dialog that only tests for a key
    else
      ASSERT_EQ(kb.read().code, 0x08);
    EXPECT_EQ(kb.peek_scan(), 0) << by_test;
    kb.update(2'000'000);  // held on: typematic repeats
    EXPECT_EQ(kb.peek_scan(), 0) << by_test;
    kb.press(scan::kBs, 2'000'000);  // a host's own repeat changes nothing
    EXPECT_EQ(kb.peek_scan(), 0) << by_test;
    kb.release(scan::kBs, 2'100'000);
    EXPECT_EQ(kb.peek_scan(), 0) << by_test;
    kb.press(scan::kBs, 2'200'000);  // pressed anew: the editor's
    EXPECT_EQ(kb.peek_scan(), scan::kBs) << by_test;
  }
}

TEST(KeyboardConsole, RepeatsOfATakenKeyStillReachTheDialog) {
  Keyboard kb;
  kb.press(scan::kBs, 0);
  ASSERT_EQ(kb.read().code, 0x08);
  kb.update(600'000);  // the repeat delay has passed
  EXPECT_EQ(kb.read().code, 0x08);
  EXPECT_EQ(kb.console_takes(), 2u);
}

TEST(KeyboardConsole, KeysTheConsoleNeverTookAreTheEditors) {
  Keyboard kb;
  kb.press(scan::kRight, 0);
  kb.update(2'000'000);
  EXPECT_EQ(kb.peek_scan(), scan::kRight);
  EXPECT_EQ(kb.console_takes(), 0u);
}

}  // namespace
}  // namespace stepstaff::test
