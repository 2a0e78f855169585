// The dialogs that ask for a number: a small window with a title, then a
// value read after a label such as "value=" and, for events placed in a
// track, the step read after "step=0". The window closes when the prompt
// goes out of scope, with the text attribute and cursor as they were and
// the mouse queue emptied.
//
//   ValuePrompt p(TWINDOW(21, 6, 32, 3), C_empty, 3, "main volume", T_dialog);
//   int16_t v;
//   if (p.ask_int(2, 2, "value=", &v) <= 0 || v > 127) return;
//   uint32_t step;
//   if (!p.ask_step(20, &step)) return;
//
// It sits beside the line editors it runs; the list dialogs are
// screen/select_list.h.
#pragma once
#include <cstdint>

#include "screen/window.h"

namespace stepstaff {

class ValuePrompt {
 public:
  // Opens frame with tw_open's save mode and prints title at column 2 of
  // the title row; the title, labels and typed digits are written in attr.
  ValuePrompt(const TWINDOW& frame, int back_color, int save_mode, const char* title, int attr);
  ~ValuePrompt();
  ValuePrompt(const ValuePrompt&) = delete;
  ValuePrompt& operator=(const ValuePrompt&) = delete;

  // label at column x, row y, then the number with the text cursor shown;
  // results as get_int and get_long give them.
  int ask_int(int x, int y, const char* label, int16_t* value);
  int ask_long(int x, int y, const char* label, int32_t* value);
  // Hexadecimal pairs into buf (room for kHexBytes), as get_hex reads them.
  int ask_hex(int x, int y, const char* label, uint8_t* buf);
  // A line of at most max_len characters into buf (max_len + 1 bytes); its
  // length, 0 for an empty line or ESC.
  int ask_line(int x, int y, const char* label, char* buf, int max_len);
  // "step=0" at column x of row 2 with the cursor on its 0. An empty entry
  // or ESC gives step 0; false when the number does not fit or is too large
  // for a record's step.
  bool ask_step(int x, uint32_t* step);

 private:
  void at(int x, int y, const char* label);
  TWINDOW window_;
  int attr_;
  bool cursor_;
};

}  // namespace stepstaff
