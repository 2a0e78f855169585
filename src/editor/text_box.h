// A small dialog window for prompts and messages, opened over the score and
// closed with both layers put back.
#pragma once

#include "screen/window.h"

namespace stepstaff {

class TextBox {
 public:
  // Top-left cell and size in cells; text starts at column 2 (inside the
  // frame) of row 1, the title row.
  TextBox(int x, int y, int w, int h);
  ~TextBox();
  TextBox(const TextBox&) = delete;
  TextBox& operator=(const TextBox&) = delete;

 private:
  TWINDOW window_;
  int attr_;
};

// Prints text at the text cursor, pauses, and blanks it again.
void flash_message(const char* text, int pause_ms);
// How a refused insertion is shown: "no room" at the text cursor, a pause.
void no_room_message();

}  // namespace stepstaff
