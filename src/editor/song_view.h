// The editor's side of a new or loaded song.
#pragma once

namespace stepstaff {

// Puts the view on the song that was just loaded or emptied: Ch, Tonty, Top
// and Disp_ch 0, Width from Division, the accidental table and the key
// signature for Code, no marked area and no marks, the first page
// (goto_home), the channel and name reports. Start-up installs it as the loader's Song_loaded.
void editor_on_new_song();

}  // namespace stepstaff
