// The named colours everything draws in: palette numbers for the graphics
// plane and text attributes for the console, set by one of three schemes.
#pragma once
#include <cstdint>

namespace stepstaff {

extern int16_t C_back, C_empty, C_line, C_cursol, C_menue_on, C_menue_off, C_marker, C_onp,
    C_window, C_window_back, C_window_on, C_window_off, C_check_mark, C_outline;
extern int16_t T_report, T_debugg, T_dialog, T_level, T_name, T_menue;

// Scheme 1 renumbers for the eight fixed colours; 2 and 3 load the palette
// entry of each global. Any other number changes nothing.
void set_color(int no);
// The values before any scheme (tests).
void reset_colors();

}  // namespace stepstaff
