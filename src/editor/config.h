// MCONFIG.MS: one byte, the note number of the MIDI keyboard's command shift
// key.
#pragma once
#include <cstdint>

namespace stepstaff {

extern uint8_t MCTRL;  // the MIDI shift key, 96 unless the file says otherwise
constexpr uint8_t kDefaultShiftKey = 96;
extern const char* const kConfigFile;

// Reads the byte if the file is a regular file that opens (a FIFO or device
// counts as missing); an empty file gives 0xFF (no key shifts).
void read_config();
// Replaces the file with the one byte; false when it cannot be written or is
// not a regular file.
bool write_config(uint8_t key);
void reset_config();  // MCTRL back to 96 (tests)

}  // namespace stepstaff
