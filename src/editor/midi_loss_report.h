// A MIDI line lost while the editor runs (a stopped JACK server, an
// unplugged device) is said on screen too, not only on the terminal.
#pragma once

namespace stepstaff {

// Shows a loss reported since the last call in the bottom row, left of the
// level read-out; does nothing otherwise. Called once a loop pass.
void midi_loss_report();

}  // namespace stepstaff
