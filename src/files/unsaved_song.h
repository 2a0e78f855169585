// Whether the song differs from the one last loaded, saved or made new: the
// quit and load commands ask before such a song is lost, and the recovery
// file keeps it meanwhile. Only what a save writes counts (the records, the
// set-up records, the song's settings); the cursor and the page do not.
#pragma once
#include "song/song_snapshot.h"

namespace stepstaff {

// The song as it is now is the one on disk (or a new one nobody needs to keep).
void mark_song_saved();
// The song counts as changed until it is next saved or replaced (a song read
// back from the recovery file is on no disk of the user's).
void mark_song_unsaved();
// True when the song is not the one marked saved. False before anything was
// marked and while there is no song block.
bool song_changed();
void reset_unsaved_song();

// True when the song now is the one in s, by the same measure: the records,
// the set-up records and the settings, leaving out the programs playback
// sets and a tempo that only playback set (a save writes neither).
bool song_matches(const SongSnapshot& s);

}  // namespace stepstaff
