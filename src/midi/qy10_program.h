// The QY10 voice used for each General MIDI program number.
#pragma once
#include <cstdint>

namespace stepstaff {

extern const uint8_t Qy10_program[128];

}  // namespace stepstaff
