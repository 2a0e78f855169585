#include "score/value_prompt.h"

#include "platform/console.h"
#include "score/number_entry.h"
#include "screen/mouse_driver.h"
#include "song/record.h"

namespace stepstaff {

namespace con = platform::con;

ValuePrompt::ValuePrompt(const TWINDOW& frame, int back_color, int save_mode, const char* title, int attr)
    : window_(frame), attr_(con::getattr()), cursor_(con::cursor_shown()) {
  window_.back_color = int16_t(back_color);
  tw_open(&window_, save_mode);
  con::textattr(attr);
  con::gotoxy(2, 1);
  con::cputs(title);
}

ValuePrompt::~ValuePrompt() {
  con::cursor_visible(cursor_);
  tw_close(&window_);
  con::textattr(attr_);
  if (Mousef == 1) clear_mouse_buffer();
}

void ValuePrompt::at(int x, int y, const char* label) {
  con::gotoxy(x, y);
  con::cputs(label);
  con::cursor_visible(true);
}

int ValuePrompt::ask_int(int x, int y, const char* label, int16_t* value) {
  at(x, y, label);
  return get_int(value);
}

int ValuePrompt::ask_long(int x, int y, const char* label, int32_t* value) {
  at(x, y, label);
  return get_long(value);
}

int ValuePrompt::ask_hex(int x, int y, const char* label, uint8_t* buf) {
  at(x, y, label);
  return get_hex(buf);
}

int ValuePrompt::ask_line(int x, int y, const char* label, char* buf, int max_len) {
  at(x, y, label);
  return con::getline(buf, max_len);
}

bool ValuePrompt::ask_step(int x, uint32_t* step) {
  at(x, 2, "step=0");
  con::gotoxy(x + 5, 2);
  int32_t n = 0;
  // A step beyond four 7-bit groups would lose its high bits.
  if (get_long(&n) < 0 || uint32_t(n) > kMaxStep) return false;
  *step = uint32_t(n);
  return true;
}

}  // namespace stepstaff
