// Playback slaved to incoming MIDI clock: the handler that takes the line
// while it runs, one clock's worth of playback, and the ticks between two
// clocks, placed by the clock period measured so far.
#pragma once
#include <cstdint>

namespace stepstaff {

// The line's handler during slave playback: F8 advances playback, FC hands
// the line back to the receive handler and leaves the Stop for the main loop.
void MIDI_CLOCK_INT(uint8_t byte);
// A clock that arrived at arrival_us (now_us() time): every playing track
// comes to Division / 24 ticks further, the fraction of a tick carried to
// the next clock. The ticks up to the next clock then play on the machine's
// alarm at the times the measured period gives, but none that the next
// clock brings; a clock that comes early has what it brings played at once.
void MIDI_CLOCK_IN(uint64_t arrival_us);
// Whole ticks the next clock advances (the carried fraction updated).
int ticks_for_clock();
// A slave start: a whole tick, no clock seen, no period measured yet.
void start_following();
// Slave playback ends: nothing more plays between clocks.
void stop_following();

}  // namespace stepstaff
