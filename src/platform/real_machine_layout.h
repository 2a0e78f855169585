// Where the 640 x 400 screen sits in the window: whole-number scaling with
// black bars from 2x up (sharp pixels), the largest aspect-true size below
// that (a window between 1x and 2x is filled, a small one shrunk evenly);
// the window's first size; and the mapping of host pointer positions to
// screen pixels.
#pragma once
#include <string>

namespace stepstaff::platform {

constexpr int kDefaultScale = 2;
constexpr int kMaxScale = 8;

struct Viewport {
  int x = 0, y = 0, w = 0, h = 0;
};

Viewport fit_screen(int out_w, int out_h);
// Window position to screen pixel, kept on the screen.
void window_to_screen(const Viewport& v, int wx, int wy, int* x, int* y);
// Screen pixel to the window position at its centre.
void screen_to_window(const Viewport& v, int x, int y, int* wx, int* wy);

// The window's scale from STEPSTAFF_SCALE (null or empty: the default).
// A value that is not a whole number from 1 to kMaxScale gives the default
// and a warning.
int parse_scale(const char* text, std::string* warning);
// The largest scale up to the one asked for at which the window fits in
// the given area; at least 1.
int fit_scale(int scale, int area_w, int area_h);

struct WindowSize {
  int w = 0, h = 0;
};
// The window's first size. With STEPSTAFF_SCALE set (scale_setting), that
// scale, shrunk to fit the desktop's usable area when known; without it, the
// largest picture that fits the area (fit_screen), or the default scale when
// the area is unknown (area_w or area_h 0).
WindowSize initial_window_size(const char* scale_setting, int area_w, int area_h,
                               std::string* warning);

}  // namespace stepstaff::platform
