// An opt-in trace of the moments a latency measurement needs: each MIDI byte
// the board delivers and each new picture the window presents, stamped on
// CLOCK_MONOTONIC. STEPSTAFF_TRACE=FILE turns it on (read once, at start);
// unset, the board is left as it is and a frame costs one test of a pointer.
//
// Lines: "midi NS HH" (a byte in, hex), "frame NS GEN" (a changed picture
// shown, with the display generation it shows).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/midi_device.h"

namespace stepstaff::platform {

// Opens the trace file named by STEPSTAFF_TRACE; false when unset or when the
// file cannot be written (said on standard error).
bool open_latency_trace();
bool latency_trace_on();
// Flushes and closes the trace; boards wrapped before keep tracing nothing.
void close_latency_trace();

// The board, wrapped so the bytes it delivers are traced first; the board
// itself when the trace is off.
std::unique_ptr<MidiDevice> traced_board(std::unique_ptr<MidiDevice> board);

// A frame showing display generation gen has just been presented.
void trace_frame(uint64_t gen);

}  // namespace stepstaff::platform
