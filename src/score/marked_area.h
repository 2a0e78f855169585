// The marked area: a run of records of one track, [S_marker, E_marker), set
// at the cursor and then copied, deleted, transposed or re-levelled. The two
// ends live with the song store (song/track.h), which keeps them on their
// records through every move.
#pragma once
#include <cstdint>

namespace stepstaff {

// The track the start of the area was set in.
extern int16_t Marker_ch;

// Both ends at the block's start (an empty area) and Marker_ch 0: after a
// load, a new song, or when the song store was emptied.
void area_reset();

void smarker_set(uint8_t* curd);
void emarker_set(uint8_t* curd);
// The area column behind the time position xn steps after Top.
void marker_on(long xn);
void block_copy();
void delete_area();
void change_level(int level);
// Returns how many notes stayed where they were because an octave more
// would take them out of 0-127.
int octave(int ud);

// The GRPH commands: the area ends at the cursor, and the commands on the
// area with the redraws and reports they need.
void start_mark_key();
void end_mark_key();
void copy_key();
void octave_up_key();
void octave_down_key();
void level_key();
void delete_area_key();

// True when the area is not empty and lies wholly in track ch.
bool area_in_track(int ch);

}  // namespace stepstaff
