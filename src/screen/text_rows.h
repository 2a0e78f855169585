// The text rows between the status band and the bottom read-outs, where
// commands print over the score.
#pragma once

namespace stepstaff {

// Clears text rows 3 to 24; the key labels, the status band's texts and the
// bottom read-outs stay, and so do the text window and the cursor.
void clear_text_rows();

}  // namespace stepstaff
