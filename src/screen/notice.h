// A message in a small window over whatever is open, kept until a key or a
// mouse button answers it. The answering key is taken, so it does nothing
// more in the dialog below.
#pragma once

namespace stepstaff {

// The message windows' place, and the narrowest they are.
constexpr int kNoticeColumn = 21, kNoticeRow = 6, kNoticeWidth = 32;

// One or two lines; the window widens to show them whole (up to the screen's
// width, beyond which they are cut).
void show_notice(const char* line1, const char* line2 = nullptr);

}  // namespace stepstaff
