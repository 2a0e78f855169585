// The save command: the file dialogs and the Standard MIDI File written from
// the song.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stepstaff {

// The song's file name (a Linux name or path, up to 255 bytes); empty until
// the song has been loaded or saved once.
constexpr int kFileNameSize = 256;
extern char File_name[kFileNameSize];

// Writes the song to path. A first save puts a time-signature and a
// key-signature record at the top of track 0; every save puts a tempo record
// there when track 0 has none. Those records go into the song only once the
// file is safely written; on failure the song and the old file are unchanged
// and err says why.
bool save_song(const std::string& path, bool first_save, std::string& err);

// The file a later save would write, with the song left as it is.
std::vector<uint8_t> song_file_image();

// The save command (f2). Asks for a name when the song has none, or whether
// to replace or rename an existing file.
void stm2std();

}  // namespace stepstaff
