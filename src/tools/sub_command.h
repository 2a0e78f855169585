// The f5 menu of the less frequent dialogs: programs, track channels,
// instrument names and quantize.
#pragma once

namespace stepstaff {

// Runs the menu; the chosen line's dialog opens over it, and the menu
// closes when that dialog does.
void sub_command();

}  // namespace stepstaff
