// Typing a number into the event list's current field: the digits shift in
// from the right and show blinking in the field's place until Enter or a
// cursor key ends the entry (ESC cancels).
#pragma once
#include <cstdint>

namespace stepstaff {

constexpr int kEntryDigits = 6;

// The character of a digit key (main row 1-9, 0 and the keypad 0-9), or 0.
char digit_of_key(uint8_t key);
// The digit key's number for column item; -1 when cancelled.
long data_change(uint8_t key, int item);
// The entry that starts with digit first (a character '0'-'9'); -1 when
// cancelled or out of the column's range (note 128, velocity 127, gate and
// step 32,767).
long get_num(char first, int item);
// The value of the first n digits, digits[0] being the units.
long to_num(const char* digits, int n);

}  // namespace stepstaff
