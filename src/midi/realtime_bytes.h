// The MIDI system real-time bytes the program sends and answers: the timing
// clock of a master, and Start, Continue and Stop of a sequence.
#pragma once
#include <cstdint>

namespace stepstaff::midi_byte {

constexpr uint8_t kTimingClock = 0xF8;
constexpr uint8_t kStart = 0xFA;
constexpr uint8_t kContinue = 0xFB;
constexpr uint8_t kStop = 0xFC;

}  // namespace stepstaff::midi_byte
