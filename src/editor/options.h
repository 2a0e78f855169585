// The command-line letters: only the first character of each argument counts.
#pragma once

namespace stepstaff {

struct StartOptions {
  bool c = false;  // colour scheme 1
  bool w = false;  // colour scheme 3 (unless c)
  bool q = false;  // QY10 channel mapping
  bool m = false;  // no mouse
  bool r = false;  // the serial port as the MIDI interface
};

constexpr int kMaxArguments = 3;

extern int Color;  // colour scheme 1, 2 or 3

// args and count exclude the program name.
StartOptions parse_options(int count, char** args);
int color_scheme(const StartOptions& o);
// INS for the QY10's part layout, and program mapping on playback.
void set_qy10_mode();

}  // namespace stepstaff
