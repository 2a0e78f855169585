// What the page shows while a real-time recording writes notes.
#pragma once

namespace stepstaff {

// With auto trace on, the new note is drawn and the cursor follows it,
// turning the page when it falls beyond.
void recorded_note_shown(long step);
// After recording: the page drawn again, on the cursor.
void recording_end_shown();
// The shifted labels while SHIFT is held; the plain ones, the record key
// marked, when it is let go.
void recording_shift_shown(bool shifted);

}  // namespace stepstaff
