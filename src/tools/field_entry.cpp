#include "tools/field_entry.h"

#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "score/key_scan.h"
#include "tools/event_panel.h"
#include "tools/event_rows.h"

namespace stepstaff {

namespace {

namespace con = platform::con;
namespace sc = platform::scan;

bool short_field(int item) { return item == kItemNote || item == kItemVel; }

void show_entry(const char* digits, int item) {
  con::gotoxy(field_column(item), kCurrentRow);
  if (short_field(item))
    con::cprintf("%4ld", to_num(digits, 3));
  else
    con::cprintf("%6ld", to_num(digits, kEntryDigits));
}

}  // namespace

char digit_of_key(uint8_t key) {
  if (key >= sc::k1 && key <= sc::k0) return key == sc::k0 ? '0' : static_cast<char>('0' + key);
  switch (key) {
    case sc::kKp7: return '7';
    case sc::kKp8: return '8';
    case sc::kKp9: return '9';
    case sc::kKp4: return '4';
    case sc::kKp5: return '5';
    case sc::kKp6: return '6';
    case sc::kKp1: return '1';
    case sc::kKp2: return '2';
    case sc::kKp3: return '3';
    case sc::kKp0: return '0';
    default: return 0;
  }
}

long data_change(uint8_t key, int item) {
  char c = digit_of_key(key);
  if (c == 0) return -1;
  clear_keybuffer();
  return get_num(c, item);
}

long to_num(const char* digits, int n) {
  long v = 0;
  for (int i = n - 1; i >= 0; --i) v = v * 10 + (digits[i] - '0');
  return v;
}

long get_num(char first, int item) {
  char digits[kEntryDigits] = {first, '0', '0', '0', '0', '0'};
  con::TextInfo was = con::info();
  panel_window();
  con::textattr(kFieldAttr | platform::text_attr::kReverse | platform::text_attr::kBlink);
  show_entry(digits, item);
  bool cancelled = false;
  for (;;) {
    int c = con::getch();
    if (c >= '0' && c <= '9') {
      for (int i = kEntryDigits - 1; i > 0; --i) digits[i] = digits[i - 1];
      digits[0] = static_cast<char>(c);
      show_entry(digits, item);
    } else if (c == 0x1B) {
      cancelled = true;
      break;
    } else if (c == 0x0D || c == 0x08 || c == 0x0A || c == 0x0B || c == 0x0C) {
      break;
    }
  }
  con::textattr(kFieldAttr | platform::text_attr::kReverse);
  con::window(1, 1, 80, 25);
  con::textattr(was.attr);
  con::gotoxy(was.cur_x, was.cur_y);
  if (cancelled) return -1;
  long v = to_num(digits, short_field(item) ? 3 : kEntryDigits);
  static const long kLimits[4] = {128, 127, 32767, 32767};
  return v > kLimits[item & 3] ? -1 : v;
}

}  // namespace stepstaff
