#include "score/number_entry.h"

#include "platform/console.h"

namespace stepstaff {

namespace con = platform::con;

namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kBackspace = 8;

void erase_one() { con::cputs("\b \b"); }

// Reads decimal digits into text; returns their count (0 after ESC).
int read_decimal(char* text) {
  int n = 0;
  for (;;) {
    int key = con::getch();
    if (key == kEnter) return n;
    if (key == kEscape) return 0;
    if (key == kBackspace) {
      if (n > 0) {
        --n;
        erase_one();
      }
    } else if (n < kDecimalDigits && is_decimal(key) != 0xFF) {
      text[n++] = static_cast<char>(key);
      con::putch(key);
    }
  }
}

// The digit count, or -1 once the value passes max.
int decimal_value(const char* text, int n, long max, long* value) {
  long v = 0;
  *value = 0;
  for (int i = 0; i < n; ++i) {
    v = v * 10 + to_decimal(text[i]);
    if (v > max) return -1;
  }
  *value = v;
  return n;
}

}  // namespace

int get_int(int16_t* value) {
  char text[kDecimalDigits];
  long v;
  int r = decimal_value(text, read_decimal(text), 32767, &v);
  *value = static_cast<int16_t>(v);
  return r;
}

int get_long(int32_t* value) {
  char text[kDecimalDigits];
  long v;
  int r = decimal_value(text, read_decimal(text), 2147483647L, &v);
  *value = static_cast<int32_t>(v);
  return r;
}

int get_hex(uint8_t* buf) {
  char text[kHexDigits];
  int n = 0;
  for (;;) {
    int key = con::getch();
    if (key == kEnter) break;
    if (key == kEscape) return 0;
    if (key == kBackspace) {
      if (n == 0) continue;
      if (n % 2 == 0) con::putch('\b');  // back over the pair's space
      --n;
      erase_one();
    } else if (n < kHexDigits && is_hex(key) != 0xFF) {
      text[n++] = static_cast<char>(key);
      con::putch(key);
      if (n % 2 == 0) con::putch(' ');
    }
  }
  int bytes = n / 2;
  for (int i = 0; i < bytes; ++i)
    buf[i] = static_cast<uint8_t>(to_hex(text[2 * i]) << 4 | to_hex(text[2 * i + 1]));
  return bytes;
}

int is_decimal(int key) { return key >= '0' && key <= '9' ? key : 0xFF; }

int is_hex(int key) { return to_hex(key) != 0xFF ? key : 0xFF; }

int to_decimal(int c) { return c >= '0' && c <= '9' ? c - '0' : 0xFF; }

int to_hex(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0xFF;
}

}  // namespace stepstaff
