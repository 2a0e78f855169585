#include "score/shown_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "screen/cell_text.h"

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

}  // namespace

std::string shown_text(const char* bytes, size_t len, int cells) {
  std::string s(bytes, len);
  if (!valid_utf8(s)) s = from_shift_jis(s);
  return fit_cells(s.c_str(), cells, 0);
}

}  // namespace stepstaff
