// The program of each of the 16 MIDI channels, with its sound name.
#pragma once

namespace stepstaff {

// The channel list: cursor left and right step a channel's program over all
// 128 and send it at once.
void program_change();
// Line i (1-16) of the channel list; 0 shows nothing.
void program_bar(int i);

}  // namespace stepstaff
