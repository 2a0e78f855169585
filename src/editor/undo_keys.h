// CTRL+Z and CTRL+Y: the last edit taken back or done again, with the page
// drawn as it stood and the status band saying what was undone.
#pragma once

namespace stepstaff {

void undo_key();
void redo_key();

}  // namespace stepstaff
