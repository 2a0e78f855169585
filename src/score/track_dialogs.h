// Two per-song properties that are not notes: which channel slot each track
// plays on (or that it is muted), and the song's name, kept as a text record
// in track 0. The program of each channel is tools/program_list.h.
#pragma once
#include <cstdint>

namespace stepstaff {

// The track list: cursor left and right move a track's slot, space mutes it
// or gives it back the slot it had.
void transf_channel();
// Line i (1-16) of the track list; 0 shows nothing.
void transf_bar(int i);

// Reads a new song name and puts it into track 0 as its name record. ESC
// keeps the old name; a record that does not fit is refused with "no room",
// the name and the song as they were.
void name_change();
// One line of at most max_len characters into name (max_len + 1 bytes),
// with the bottom of the screen cleared for it; its length, -1 on ESC.
int gets_fep(char* name, int max_len);
// Track 0's first text event of type 1, or null when there is none.
uint8_t* find_name();

// Longest song name taken.
constexpr int kMaxNameChars = 99;

}  // namespace stepstaff
