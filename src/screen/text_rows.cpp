#include "screen/text_rows.h"

#include "platform/console.h"

namespace stepstaff {

void clear_text_rows() {
  namespace con = platform::con;
  con::TextInfo was = con::info();
  con::window(1, 3, 80, 24);
  con::clrscr();
  con::window(was.left, was.top, was.right, was.bottom);
  con::gotoxy(was.cur_x, was.cur_y);
}

}  // namespace stepstaff
