// A MIDI line lost while the editor runs (a stopped JACK server, an
// unplugged device) is said on screen too, not only on the terminal.
#pragma once
#include <string>

namespace stepstaff {

// Shows a loss reported since the last call in the bottom row, left of the
// level read-out; does nothing otherwise. Called once a loop pass.
void midi_loss_report();
// Writes a report into the bottom row, left of the level read-out, in the
// report colour; what does not fit is cut.
void show_bottom_report(std::string text);

}  // namespace stepstaff
