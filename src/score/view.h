// What the page shows: the tick at its left edge, its width in ticks, the
// horizontal scale, the first track shown, the staff octave, and whether the
// event list takes the right side of the screen.
#pragma once
#include <cstdint>

namespace stepstaff {

extern uint32_t Top;      // tick at the page's left edge
extern int Width;         // ticks per page
extern int Step_size;     // pixels per quarter note, 1-768, 96 at start
extern int Disp_ch;       // first of the three tracks shown
extern int Oct;           // staff octave offset, -3 at start
extern int S_window;      // 1 while the event list is shown, -2 otherwise

// Ticks per page for the current Division, Step_size and S_window.
int page_width();
void reset_view();

}  // namespace stepstaff
