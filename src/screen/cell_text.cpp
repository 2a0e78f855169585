#include "screen/cell_text.h"

#include "platform/display.h"

namespace stepstaff {

namespace {

// One character of text: its code point and the bytes it took (a broken
// sequence takes one byte and stands for U+FFFD, as the console shows it).
struct Char {
  char32_t code;
  size_t bytes;
};

Char next_char(const unsigned char* s) {
  unsigned char b = s[0];
  int more = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
  if (more < 0) return {0xFFFD, 1};
  char32_t c = more == 0 ? b : b & (0x3F >> more);
  for (int i = 1; i <= more; ++i) {
    if ((s[i] & 0xC0) != 0x80) return {0xFFFD, 1};
    c = c << 6 | (s[i] & 0x3F);
  }
  return {c, size_t(more) + 1};
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Walks text's printable characters: f(code, cells) returns false to stop.
template <typename F>
void each_char(const char* text, F f) {
  auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    Char c = next_char(s);
    s += c.bytes;
    char32_t shown = is_control(c.code) ? U'?' : c.code;
    if (!f(shown, platform::char_cells(shown))) return;
  }
}

}  // namespace

std::string printable_text(const char* text) {
  std::string out;
  each_char(text, [&](char32_t c, int) {
    platform::append_utf8(out, c);
    return true;
  });
  return out;
}

int text_cells(const char* text) {
  int n = 0;
  each_char(text, [&](char32_t, int cells) {
    n += cells;
    return true;
  });
  return n;
}

std::string fit_cells(const char* text, int cells, char cut_mark) {
  if (text_cells(text) <= cells) return printable_text(text);
  int room = cells - (cut_mark ? 1 : 0);
  std::string out;
  int used = 0;
  each_char(text, [&](char32_t c, int w) {
    if (used + w > room) return false;
    platform::append_utf8(out, c);
    used += w;
    return true;
  });
  if (cut_mark && cells > 0) out += cut_mark;
  return out;
}

}  // namespace stepstaff
