#include "editor/text_box.h"

#include <cstring>

#include "platform/console.h"
#include "platform/machine.h"
#include "screen/color.h"

namespace stepstaff {

namespace con = platform::con;

TextBox::TextBox(int x, int y, int w, int h) : window_(x, y, w, h), attr_(con::getattr()) {
  window_.back_color = C_window_back;
  tw_open(&window_, 3);
  con::textattr(T_dialog);
}

TextBox::~TextBox() {
  tw_close(&window_);
  con::textattr(attr_);
}

void flash_message(const char* text, int pause_ms) {
  int x = con::wherex(), y = con::wherey();
  con::cputs(text);
  platform::machine().delay_ms(pause_ms);
  con::gotoxy(x, y);
  for (size_t i = 0; i < std::strlen(text); ++i) con::putch(' ');
  con::gotoxy(x, y);
}

void no_room_message() { flash_message("no room", 1000); }

}  // namespace stepstaff
