// The load command: the file selector, the file read into a separate block,
// and the song replaced once the whole file has been converted.
#pragma once
#include <string>

namespace stepstaff {

// Reads the named file into the song: 0, or -1 with the song unchanged after
// telling the user why (the message names the file).
int get_file(const char* file_name);

// The load command (f1, and at start-up): 0, or -1 when the selector was
// cancelled.
int load_std();

// Empties the song for the selector's "new_file" entry (and for a start-up
// whose selector was cancelled): no file name, no song name, empty tracks,
// the cursor and page at the start.
void new_song();

// Called after the song was replaced by a loaded file or emptied, with the
// cursor and the page at its start: the editor puts its view on the new song
// here (editor_on_new_song). Unset, nothing more happens.
extern void (*Song_loaded)();

// How a load or save message is shown: printed at the text cursor, then a
// key is awaited. Tests replace it.
extern void (*File_message)(const char* text);
void show_file_message(const char* text);

}  // namespace stepstaff
