// The record command: notes played on the MIDI keyboard against the
// recording clock go in at the cursor of the current track as they come.
#pragma once

namespace stepstaff {

// How recording shows itself; the editor sets them. Unset, nothing is drawn.
// A note with a step was inserted at Curd (Curd and Tonty not yet moved).
extern void (*Recorded_note_shown)(long step);
// Recording stopped: the page is drawn again, with its end mark.
extern void (*Recording_end_shown)();
// The shift key went down (true) or up while recording: the function-key
// labels follow it, the record key marked again when it is let go.
extern void (*Recording_shift_shown)(bool shifted);

// Shown while recording when the ring could not take every event.
constexpr const char* kNotesLostFormat = "notes lost: %u";

// Records until the record key (or both mouse buttons) is pressed again.
// Does nothing while playback runs.
void midi_realtime();

}  // namespace stepstaff
