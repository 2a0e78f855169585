// The host's MIDI devices for the real machine: the board (ALSA sequencer
// through RtMidi, or JACK) and the serial port (a raw MIDI device or tty).
#pragma once
#include <memory>

#include "platform/midi_device.h"

namespace stepstaff::platform {

std::unique_ptr<MidiDevice> make_host_board();
std::unique_ptr<MidiDevice> make_host_serial();

}  // namespace stepstaff::platform
