// The repeat marks of CTRL+S and CTRL+R: each key puts its record in, or
// takes an existing one out again. A repeat end asks for its count first.
#include "score/control_dialogs.h"
#include "score/key_scan.h"
#include "score/value_prompt.h"
#include "screen/color.h"
#include "screen/notice.h"
#include "song/track.h"

namespace stepstaff {

namespace {

constexpr uint8_t kRepeatEnd = 0xF4;
constexpr uint8_t kRepeatStart = 0xF5;

// A count outside 1-255 would not survive the record's one byte, so none
// is written; 0 (no digits) means the user gave up.
int ask_repeat_count() {
  int16_t count = 0;
  int digits;
  {
    ValuePrompt prompt(TWINDOW(21, 6, 32, 3), C_empty, 1, "Repeat :How many times", 0);
    clear_keybuffer();
    digits = prompt.ask_int(2, 2, "", &count);
  }
  if (digits == 0) return 0;
  if (digits < 0 || count < 1 || count > 255) {
    show_notice("Repeat count: 1 to 255");
    return 0;
  }
  return count;
}

}  // namespace

void repeat_start_write(uint8_t* curd) {
  if (!curd) return;
  if (*curd == kRepeatStart) {
    del_curd(curd);
    return;
  }
  const uint8_t rec[4] = {kRepeatStart, 0x01, 0x00, 0x00};
  insert_bytes(curd, rec, 4);
}

void repeat_write(uint8_t* curd) {
  if (!curd) return;
  uint8_t* p = inc_step(curd);
  if (*p == kRepeatEnd) {
    del_curd(p);
    return;
  }
  const int count = ask_repeat_count();
  if (count == 0) return;
  const uint8_t rec[4] = {kRepeatEnd, uint8_t(count), uint8_t(count), 0x00};
  insert_bytes(p, rec, 4);
}

}  // namespace stepstaff
