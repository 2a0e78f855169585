// Moving the edit cursor between tracks, pages and bars, and drawing the
// page and the cursor mark.
#pragma once
#include <cstdint>

namespace stepstaff {

// Selects the drawing area of the staff that shows track ch.
void set_channel(int ch);
// Draws the page starting at tick top for tracks disp_ch to disp_ch + 2.
void page_list(uint32_t top, int disp_ch);
// Draws (mode 1) or erases the cursor mark xn ticks into the page.
void cursol(int xn, int mode);
// Draws the current track's staff again across the page, after an edit.
void redraw_track();
// Moves the mark from tonty to tonty + d.
void cursol_inc(uint32_t tonty, long d);
int track(int ch);
void page_up();
void page_down();
void goto_home();
void goto_end();
void phrase_jump(int phrase_no);
int phrase_change();
void breakpoint_jump();
void disp_octave(int ud);
void next_track();      // SHIFT+f1
void previous_track();  // SHIFT+f2
void wider_view();      // SHIFT+f3
void closer_view();     // SHIFT+f4

// Ticks of one bar.
long phrase_ticks();
// The largest page a view may have: the page width is a 16-bit count.
constexpr long kMaxWidth = 32767;

}  // namespace stepstaff
