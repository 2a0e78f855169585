// GNU Unifont glyphs for the text plane. unifont.hex gives every character;
// unifont_jp.hex replaces the CJK ranges so kanji and kana take their
// Japanese forms. The files are read once, on first use.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/display.h"

#ifndef STEPSTAFF_UNIFONT_DIR
#define STEPSTAFF_UNIFONT_DIR "/usr/share/unifont"
#endif

namespace stepstaff::platform {

namespace {

struct Font {
  std::unordered_map<char32_t, Glyph> glyphs;
  bool loaded = false;
  std::string message;
};

bool is_cjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One "CODE:BITS" line; false when it is not a glyph line.
bool parse_line(const char* line, char32_t* code, Glyph* g) {
  char* end = nullptr;
  unsigned long cp = std::strtoul(line, &end, 16);
  if (end == line || *end != ':') return false;
  const char* bits = end + 1;
  int n = 0;
  while (hex_value(bits[n]) >= 0) ++n;
  if (n != 32 && n != 64) return false;
  g->width = n == 32 ? 8 : 16;
  int per_row = n / 16;
  for (int r = 0; r < 16; ++r) {
    uint16_t v = 0;
    for (int k = 0; k < per_row; ++k) v = uint16_t(v << 4 | hex_value(bits[r * per_row + k]));
    g->rows[r] = v;
  }
  *code = char32_t(cp);
  return true;
}

// Reads a hex file; only_cjk keeps the CJK ranges alone. False if unreadable.
bool read_hex(const std::string& path, Font& font, bool only_cjk) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    char32_t code;
    Glyph g;
    if (!parse_line(line, &code, &g)) continue;
    if (only_cjk && !is_cjk(code)) continue;
    font.glyphs[code] = g;
  }
  std::fclose(f);
  return true;
}

Font& font() {
  static Font f;
  static std::once_flag once;
  std::call_once(once, [] {
    const char* env = std::getenv("STEPSTAFF_FONT_DIR");
    std::string dir = (env && *env) ? env : STEPSTAFF_UNIFONT_DIR;
    std::string main_file = dir + "/unifont.hex";
    if (!read_hex(main_file, f, false)) {
      f.message = "cannot read the font " + main_file +
                  " (install the Debian package unifont, or set STEPSTAFF_FONT_DIR)";
      std::fprintf(stderr, "stepstaff: %s\n", f.message.c_str());
      return;
    }
    read_hex(dir + "/unifont_jp.hex", f, true);  // optional: Chinese forms stay otherwise
    f.loaded = true;
  });
  return f;
}

// East Asian wide ranges, for characters the font does not have.
bool wide_range(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

const Glyph* find_glyph(char32_t ch) {
  const Font& f = font();
  auto it = f.glyphs.find(ch);
  return it == f.glyphs.end() ? nullptr : &it->second;
}

bool font_loaded(const char** message) {
  const Font& f = font();
  if (message) *message = f.message.c_str();
  return f.loaded;
}

int char_cells(char32_t ch) {
  if (ch < 0x80) return 1;
  if (const Glyph* g = find_glyph(ch)) return g->width == 16 ? 2 : 1;
  return wide_range(ch) ? 2 : 1;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | c >> 6);
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | c >> 12);
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | c >> 18);
    out += char(0x80 | (c >> 12 & 0x3F));
    out += char(0x80 | (c >> 6 & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

}  // namespace stepstaff::platform
