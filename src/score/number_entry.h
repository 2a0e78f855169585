// Numeric entry fields: line editors that read a decimal number or a row of
// hexadecimal bytes at the text cursor, echoing what they accept, with
// backspace, ending on Enter (keeps) or ESC (empties).
#pragma once
#include <cstdint>

namespace stepstaff {

constexpr int kDecimalDigits = 15;  // longest decimal text
constexpr int kHexDigits = 99;      // longest hexadecimal text
constexpr int kHexBytes = kHexDigits / 2;  // what a get_hex buffer must hold

// Digit count; 0 for an empty entry or ESC (value 0); -1 when the number is
// above 32,767 (value 0, so a caller that only looks at the value does
// nothing).
int get_int(int16_t* value);
// The same up to 2,147,483,647.
int get_long(int32_t* value);
// Bytes stored, two digits each, high digit first; a last lone digit is
// dropped. 0 for an empty entry or ESC, which leaves the buffer untouched.
int get_hex(uint8_t* buf);

int is_decimal(int key);  // key when 0-9, else 0xFF
int is_hex(int key);      // key when 0-9, A-F or a-f, else 0xFF
int to_decimal(int c);    // 0-9, else 0xFF
int to_hex(int c);        // 0-15, else 0xFF

}  // namespace stepstaff
