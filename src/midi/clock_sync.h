// Playback slaved to incoming MIDI clock: the handler that takes the line
// while it runs, and one clock's worth of playback.
#pragma once
#include <cstdint>

namespace stepstaff {

// The line's handler during slave playback: F8 advances playback, FC hands
// the line back to the receive handler and leaves the Stop for the main loop.
void MIDI_CLOCK_INT(uint8_t byte);
// Advances every playing track by Division / 24 ticks, the fraction of a
// tick carried to the next clock.
void MIDI_CLOCK_IN();
// Whole ticks the next clock advances (the carried fraction updated).
int ticks_for_clock();
// A slave start begins on a whole tick.
void reset_clock_share();

}  // namespace stepstaff
