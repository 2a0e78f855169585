#include "editor/value_prompt.h"

#include "editor/number_entry.h"
#include "mouse/mouse_driver.h"
#include "platform/console.h"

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

bool ValuePrompt::ask_step(int x, uint32_t* step) {
  at(x, 2, "step=0");
  con::gotoxy(x + 5, 2);
  int32_t n = 0;
  if (get_long(&n) < 0) return false;
  *step = uint32_t(n);
  return true;
}

}  // namespace stepstaff
