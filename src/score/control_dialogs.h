// The dialogs of the CTRL keys that put a control record into the current
// track at the cursor: a channel message with a value, a switch controller
// from a list, a tempo, an exclusive message typed in hexadecimal, a text.
// Nothing is written until the last question is answered, so an abandoned
// dialog leaves the song as it was; a record that does not fit is refused
// with "no room".
#pragma once
#include <cstdint>

namespace stepstaff {

// key: the scan code of P, B, L, D, H, F, O or V.
void ctrl_write(uint8_t key);
void ctrl_sw_write();
void tempo_write();
void exclusive_write();
void text_write();

// Longest text text_write takes.
constexpr int kMaxTextChars = 99;

}  // namespace stepstaff
