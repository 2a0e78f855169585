#include "editor/text_box.h"

#include <cstring>

#include "platform/machine.h"

namespace stepstaff {

namespace con = platform::con;

TextBox::TextBox(int left, int top, int right, int bottom)
    : left_(left), top_(top), right_(right), bottom_(bottom), before_(con::info()) {
  saved_.resize(con::text_bytes(left, top, right, bottom) / 4);
  con::gettext(left, top, right, bottom, saved_.data());
  con::window(left, top, right, bottom);
  con::clrscr();
  con::window(left + 1, top + 1, right - 1, bottom - 1);
  con::gotoxy(1, 1);
}

TextBox::~TextBox() {
  con::window(1, 1, 80, 25);
  con::puttext(left_, top_, right_, bottom_, saved_.data());
  con::window(before_.left, before_.top, before_.right, before_.bottom);
  con::gotoxy(before_.cur_x, before_.cur_y);
  con::textattr(before_.attr);
}

void flash_message(const char* text, int pause_ms) {
  int x = con::wherex(), y = con::wherey();
  con::cputs(text);
  platform::machine().delay_ms(pause_ms);
  con::gotoxy(x, y);
  for (size_t i = 0; i < std::strlen(text); ++i) con::putch(' ');
  con::gotoxy(x, y);
}

}  // namespace stepstaff
