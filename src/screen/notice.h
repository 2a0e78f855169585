// A message in a small window over whatever is open, kept until a key or a
// mouse button answers it. The answering key is taken, so it does nothing
// more in the dialog below.
#pragma once

namespace stepstaff {

// One or two lines at column 21, row 6, where the editor's message boxes
// stand; the window widens to show them whole (up to the screen's
// width, beyond which they are cut).
void show_notice(const char* line1, const char* line2 = nullptr);

}  // namespace stepstaff
