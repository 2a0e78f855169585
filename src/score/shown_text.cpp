#include "score/shown_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace stepstaff {

namespace {

// Length of the UTF-8 sequence at s (0 when it is not a valid one).
size_t sequence_length(const uint8_t* s, size_t left) {
  size_t n = s[0] < 0x80 ? 1 : (s[0] >> 5) == 0x6 ? 2 : (s[0] >> 4) == 0xE ? 3 : (s[0] >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || n > left || (n == 2 && s[0] < 0xC2)) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((s[i] & 0xC0) != 0x80) return 0;
  return n;
}

bool valid_utf8(const std::string& s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  for (size_t i = 0; i < s.size();) {
    size_t n = sequence_length(p + i, s.size() - i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Shift-JIS to UTF-8; a byte that does not convert shows as '?'.
std::string from_shift_jis(const std::string& s) {
  iconv_t cd = ::iconv_open("UTF-8", "SHIFT_JIS");
  if (cd == reinterpret_cast<iconv_t>(-1)) return s;
  std::string out;
  char* in = const_cast<char*>(s.data());
  size_t in_left = s.size();
  while (in_left > 0) {
    char buf[256];
    char* o = buf;
    size_t o_left = sizeof buf;
    size_t r = ::iconv(cd, &in, &in_left, &o, &o_left);
    out.append(buf, static_cast<size_t>(o - buf));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back('?');
      ++in;
      --in_left;
    }
  }
  ::iconv_close(cd);
  return out;
}

uint32_t code_point(const uint8_t* s, size_t n) {
  if (n == 1) return s[0];
  uint32_t c = s[0] & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) c = (c << 6) | (s[i] & 0x3F);
  return c;
}

bool full_width(uint32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

}  // namespace

int text_cells(const std::string& utf8) {
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  int cells = 0;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = sequence_length(p + i, utf8.size() - i);
    if (n == 0) n = 1;
    cells += full_width(code_point(p + i, n)) ? 2 : 1;
    i += n;
  }
  return cells;
}

std::string shown_text(const char* bytes, size_t len, int cells) {
  std::string s(bytes, len);
  if (!valid_utf8(s)) s = from_shift_jis(s);
  std::string out;
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  int used = 0;
  for (size_t i = 0; i < s.size();) {
    size_t n = sequence_length(p + i, s.size() - i);
    if (n == 0) n = 1;
    uint32_t c = code_point(p + i, n);
    int w = full_width(c) ? 2 : 1;
    if (used + w > cells) break;
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) out.push_back('?');
    else out.append(s, i, n);
    used += w;
    i += n;
  }
  return out;
}

}  // namespace stepstaff
