// The question before a changed song would be lost to a quit or a load.
#pragma once

namespace stepstaff {

enum class SongLeaving { kQuit, kLoad };

// With the song unchanged, true at once. Else a one-line window asks
// "not saved: save (y) quit (q) cancel (ESC)" ("load (l)" for a load): y
// saves through the save command (true once the song is saved; false when
// that save failed or was cancelled), q or l gives true, ESC false. Other
// keys are not taken as an answer.
bool may_leave_song(SongLeaving why);

}  // namespace stepstaff
