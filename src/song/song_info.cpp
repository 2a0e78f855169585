#include "song/song_info.h"

namespace stepstaff {

SongSettings Song_settings;

int& Division = Song_settings.division;
int& Beat = Song_settings.beat;
int& Rith = Song_settings.rith;
int& Code = Song_settings.code;
std::atomic<uint32_t>& Tempo = Song_settings.tempo;
int (&TCH)[16] = Song_settings.tch;
CopyableAtomic<int> (&Pgm_no)[16] = Song_settings.pgm_no;
char (&Name)[kNameSize] = Song_settings.name;
char (&Track_text)[16][kTrackTextSize] = Song_settings.track_text;

int INS[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
int Instrument = -2;

void reset_song_info() {
  Song_settings = SongSettings{};
  for (int i = 0; i < 16; ++i) INS[i] = i;
  Instrument = -2;
}

}  // namespace stepstaff
