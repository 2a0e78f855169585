#include "song/song_info.h"

#include <cstring>

namespace stepstaff {

int Division = 24;
int Beat = 24;
int Rith = 4;
int Code = 1;
std::atomic<uint32_t> Tempo{700000};
int TCH[16];
int INS[16];
std::atomic<int> Pgm_no[16];
int Instrument = -2;
char Name[kNameSize];
char Track_text[16][kTrackTextSize];

void reset_song_info() {
  Division = 24;
  Beat = 24;
  Rith = 4;
  Code = 1;
  Tempo = 700000;
  for (int i = 0; i < 16; ++i) {
    TCH[i] = i;
    INS[i] = i;
    Pgm_no[i] = 0;
  }
  Instrument = -2;
  std::memset(Name, 0, sizeof Name);
  std::memset(Track_text, 0, sizeof Track_text);
}

// The start-up values hold before anything runs.
static const bool kInitialised = (reset_song_info(), true);

}  // namespace stepstaff
