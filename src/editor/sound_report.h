// What the built-in synthesizer reported (no SoundFont, no audio device, a
// device lost) is said on screen too, in the bottom row.
#pragma once

namespace stepstaff {

// Shows the synthesizer's news since the last call, if any. Called once a
// loop pass.
void sound_report();

}  // namespace stepstaff
