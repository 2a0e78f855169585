// Text measured in text-screen cells. Names from the file system or a song
// can hold anything: control characters would move the console's cursor and
// full-width characters take two cells, so such text is made printable and
// fitted to a column width before it is drawn.
#pragma once
#include <string>

namespace stepstaff {

// text as the console would show it, one character a code point: control
// characters (C0, DEL, C1) become '?', a broken UTF-8 sequence U+FFFD.
std::string printable_text(const char* text);
// Cells the printable form of text takes (a full-width character 2).
int text_cells(const char* text);
// The printable form of text in at most cells cells; longer text is cut on a
// character boundary and ends in cut_mark (a one-cell character, 0 for
// none), so a cut full-width character never leaves half of itself.
std::string fit_cells(const char* text, int cells, char cut_mark);

}  // namespace stepstaff
