// PC-98 key names, scan codes and the character codes of the JIS layout.
#include <array>
#include <cctype>
#include <cstring>
#include <map>

#include "platform/keyboard.h"

namespace stepstaff::platform {

namespace {

// Character codes of scan codes 00h-34h, unshifted and with SHIFT
// (0 where the key gives none).
constexpr char kPlain[] =
    "\x1b" "1234567890-^\\" "\b" "\t" "qwertyuiop@[" "\r" "asdfghjkl;:]" "zxcvbnm,./_" " ";
constexpr char kShifted[] =
    "\x1b" "!\"#$%&'()\x01=~|" "\b" "\t" "QWERTYUIOP`{" "\r" "ASDFGHJKL+*}" "ZXCVBNM<>?_" " ";
static_assert(sizeof kPlain == 0x36 && sizeof kShifted == 0x36);

// Keypad 40h-50h.
constexpr char kKeypad[] = "-/789*456+123=0,.";
static_assert(sizeof kKeypad == 0x50 - 0x40 + 2);

const std::map<std::string, uint8_t>& names() {
  static const std::map<std::string, uint8_t> m = [] {
    std::map<std::string, uint8_t> n = {
        {"esc", 0x00},      {"-", 0x0B},        {"^", 0x0C},        {"yen", 0x0D},
        {"bs", 0x0E},       {"tab", 0x0F},      {"@", 0x1A},        {"[", 0x1B},
        {"enter", 0x1C},    {";", 0x26},        {":", 0x27},        {"]", 0x28},
        {",", 0x30},        {".", 0x31},        {"/", 0x32},        {"_", 0x33},
        {"space", 0x34},    {"xfer", 0x35},     {"rollup", 0x36},   {"rolldown", 0x37},
        {"ins", 0x38},      {"del", 0x39},      {"up", 0x3A},       {"left", 0x3B},
        {"right", 0x3C},    {"down", 0x3D},     {"home", 0x3E},     {"help", 0x3F},
        {"nfer", 0x51},     {"stop", 0x60},     {"copy", 0x61},     {"shift", 0x70},
        {"caps", 0x71},     {"kana", 0x72},     {"grph", 0x73},     {"ctrl", 0x74},
    };
    const char* digits = "1234567890";
    for (int i = 0; i < 10; ++i) n[std::string(1, digits[i])] = uint8_t(0x01 + i);
    const char* rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const uint8_t starts[] = {0x10, 0x1D, 0x29};
    for (int r = 0; r < 3; ++r)
      for (size_t i = 0; i < std::strlen(rows[r]); ++i)
        n[std::string(1, rows[r][i])] = uint8_t(starts[r] + i);
    for (int i = 0; i < 17; ++i) n[std::string("kp") + kKeypad[i]] = uint8_t(0x40 + i);
    for (int i = 1; i <= 10; ++i) n["f" + std::to_string(i)] = uint8_t(0x61 + i);
    return n;
  }();
  return m;
}

bool is_function_key(uint8_t s) { return s >= 0x62 && s <= 0x6B; }

uint8_t char_code(uint8_t s, int shift) {
  using namespace shift_bits;
  if (s <= 0x34) {
    uint8_t plain = uint8_t(kPlain[s]);
    if (shift & kCtrl) {
      // CTRL gives the control codes of the keys that have one.
      if (plain >= 'a' && plain <= 'z') return uint8_t(plain - 'a' + 1);
      if (plain == '@') return 0x00;
      if (plain >= '[' && plain <= '_') return uint8_t(plain - '@');
      if (plain == '^') return 0x1E;
    }
    if (shift & kGrph) return 0;  // the graphic characters are not offered
    bool upper = shift & kShift;
    uint8_t c = uint8_t(upper ? kShifted[s] : plain);
    if (c == 0x01) return 0;  // SHIFT+0 has no character on the JIS layout
    if ((shift & kCaps) && std::isalpha(c)) c = uint8_t(c ^ 0x20);
    return c;
  }
  if (s >= 0x40 && s <= 0x50) return uint8_t(kKeypad[s - 0x40]);
  switch (s) {
    case 0x3A: return 0x0B;
    case 0x3D: return 0x0A;
    case 0x3B: return 0x08;
    case 0x3C: return 0x0C;
    default: return 0;
  }
}

}  // namespace

std::optional<uint8_t> scan_code_of(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  auto it = names().find(lower);
  if (it == names().end()) return std::nullopt;
  return it->second;
}

KeyData key_data_for(uint8_t scan, int shift) {
  using namespace shift_bits;
  if (is_function_key(scan)) {
    if (shift & kCtrl) return {uint8_t(scan + 0x30), 0};
    if (shift & kShift) return {uint8_t(scan + 0x20), 0};
    return {scan, 0};
  }
  return {scan, char_code(scan, shift)};
}

}  // namespace stepstaff::platform
