// GRPH+W: up to four tracks of the song sent to a QY10 as a sequence bulk
// dump and a song set-up message, and the same bytes saved in a .syx file
// beside the song for a librarian to send later.
#pragma once
#include <string>

namespace stepstaff {

void make_qy10siquence_data();

// Where the dump's file goes: the song's file name with ".syx" for its
// extension, or "qy10.syx" for a song without a file.
std::string qy10_file_name();

}  // namespace stepstaff
