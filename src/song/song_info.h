// Song-wide settings that many parts read: time base, meter, key, tempo,
// channel mapping and names. Loading a file sets them; the settings menu and
// the track dialogs change them.
#pragma once
#include <atomic>
#include <cstdint>

namespace stepstaff {

extern int Division;       // ticks per quarter note, 24 at start
extern int Beat;           // bar length in sixths of a quarter note, 24 (4/4)
extern int Rith;           // time signature kind 1-7 (1/4 .. 4/4, 3/8, 6/8, 12/8), 4
extern int Code;           // key signature 1-11, 1 (none)
extern std::atomic<uint32_t> Tempo;  // microseconds per quarter note, 700000

extern int TCH[16];        // channel slot of each track, 255 = muted
extern int INS[16];        // MIDI channel of each channel slot
extern std::atomic<int> Pgm_no[16];  // program of each channel; the tick sets it
extern int Instrument;     // 1: map programs through the QY10 table

constexpr int kNameSize = 100;
constexpr int kTrackTextSize = 23;
extern char Name[kNameSize];
extern char Track_text[16][kTrackTextSize];

void reset_song_info();  // the start-up values

}  // namespace stepstaff
