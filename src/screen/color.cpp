#include "screen/color.h"

#include "screen/gdriver.h"

namespace stepstaff {

int16_t C_back = 0, C_empty = 1, C_line = 2, C_cursol = 3, C_menue_on = 4, C_menue_off = 5,
        C_marker = 6, C_onp = 7, C_window = 8, C_window_back = 9, C_window_on = 10,
        C_window_off = 11, C_check_mark = 12, C_outline = 13;
int16_t T_report = 1, T_debugg = 2, T_dialog = 3, T_level = 4, T_name = 0, T_menue = 0;

namespace {

struct Level {
  int16_t* global;
  int rgb2[3];
  int rgb3[3];
};

// In the order the palette is loaded.
const Level kLevels[] = {
    {&C_back, {10, 12, 15}, {12, 12, 12}},       {&C_empty, {0, 0, 0}, {0, 0, 0}},
    {&C_line, {0, 0, 0}, {0, 0, 0}},             {&C_marker, {6, 10, 15}, {15, 15, 15}},
    {&C_cursol, {0, 0, 0}, {0, 0, 0}},           {&C_menue_on, {15, 15, 15}, {15, 12, 12}},
    {&C_menue_off, {5, 10, 15}, {12, 12, 12}},   {&C_window, {6, 8, 12}, {4, 4, 4}},
    {&C_window_back, {10, 12, 15}, {12, 12, 12}}, {&C_window_on, {15, 15, 15}, {15, 15, 15}},
    {&C_window_off, {10, 12, 15}, {8, 8, 8}},    {&C_onp, {0, 0, 0}, {0, 0, 0}},
    {&C_check_mark, {4, 6, 10}, {0, 0, 0}},      {&C_outline, {8, 8, 8}, {0, 0, 0}},
};

void fixed_colors() {
  C_back = 0, C_empty = 0, C_line = 5, C_cursol = 4, C_menue_on = 2, C_menue_off = 4, C_marker = 2;
  C_window = 4, C_window_back = 7, C_window_on = 2, C_window_off = 7, C_check_mark = 4;
  C_outline = 7, C_onp = 6;
  T_report = 160, T_debugg = 224, T_dialog = 0, T_level = 0, T_name = 160, T_menue = 0;
}

void load_palette(int no) {
  for (const Level& l : kLevels) {
    const int* rgb = no == 2 ? l.rgb2 : l.rgb3;
    GPALETTE(*l.global, rgb[0], rgb[1], rgb[2]);
  }
  T_report = no == 2 ? 160 : 224;
  T_debugg = T_dialog = T_level = T_name = T_menue = 0;
}

}  // namespace

void set_color(int no) {
  if (no == 1)
    fixed_colors();
  else if (no == 2 || no == 3)
    load_palette(no);
}

void reset_colors() {
  C_back = 0, C_empty = 1, C_line = 2, C_cursol = 3, C_menue_on = 4, C_menue_off = 5;
  C_marker = 6, C_onp = 7, C_window = 8, C_window_back = 9, C_window_on = 10;
  C_window_off = 11, C_check_mark = 12, C_outline = 13;
  T_report = 1, T_debugg = 2, T_dialog = 3, T_level = 4, T_name = 0, T_menue = 0;
}

}  // namespace stepstaff
