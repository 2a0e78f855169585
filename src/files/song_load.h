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

// How a load or save message is shown: printed at the text cursor, then a
// key is awaited. Tests replace it.
extern void (*File_message)(const char* text);
void show_file_message(const char* text);

}  // namespace stepstaff
