// What a left click in the score does to the song: deleting the note under
// the mouse, or entering a note or rest at the cursor.
#pragma once

namespace stepstaff {

// Deletes the note of the last hover; a chord member before it takes over
// the step it carried, so later notes keep their times.
void click_delete();
// Enters a note at the pitch of row y (a rest in rest mode) at the cursor,
// into the chord there when the hover was at a time group.
void click_insert(int y);

}  // namespace stepstaff
