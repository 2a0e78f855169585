// The drum part window: six drum names beside the score, the one for the
// staff step under the mouse highlighted, so a drum part can be written with
// one drum per staff step.
#pragma once
#include "screen/window.h"

namespace stepstaff {

extern int Drum_part;  // 1 while the window is open, -2 while closed
extern TWINDOW Dwd;    // column 45, width 17, height 8; row 17 or 2
extern int top;        // the drum name on the window's first line

// Opens or closes the window (GRPH+minus). It opens low (row 17) for the
// first track of a page, else high (row 2), off the current track's staff.
void drum_menue();
// Shows and highlights drum name number in the open window, scrolling the
// six lines when it is off them.
void drum_select(int number);
// Draws the open window again over a newly drawn page.
void drum_redraw();
// Closed, top 5 (tests).
void reset_drum_window();

}  // namespace stepstaff
