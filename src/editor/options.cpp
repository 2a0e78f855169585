#include "editor/options.h"

#include "song/song_info.h"

namespace stepstaff {

int Color = 2;

StartOptions parse_options(int count, char** args) {
  StartOptions o;
  for (int i = 0; i < count; ++i) {
    switch (args[i][0]) {
      case 'c': o.c = true; break;
      case 'w': o.w = true; break;
      case 'q': o.q = true; break;
      case 'm': o.m = true; break;
      case 'r': o.r = true; break;
      default: break;
    }
  }
  return o;
}

int color_scheme(const StartOptions& o) {
  if (o.c) return 1;
  if (o.w) return 3;
  return 2;
}

void set_qy10_mode() {
  static const int kQy10Channels[16] = {0, 0, 1, 2, 3, 4, 5, 6, 0, 7, 1, 2, 3, 4, 14, 5};
  Instrument = 1;
  for (int i = 0; i < 16; ++i) INS[i] = kQy10Channels[i];
}

}  // namespace stepstaff
