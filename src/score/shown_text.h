// Text from a song file made fit for the text screen.
#pragma once
#include <cstddef>
#include <string>

namespace stepstaff {

// The bytes as UTF-8 for display: text that is not valid UTF-8 is taken as
// Shift-JIS (songs from Japanese software), control characters become '?',
// and the result is cut to at most cells text cells (full-width = 2).
std::string shown_text(const char* bytes, size_t len, int cells);

}  // namespace stepstaff
