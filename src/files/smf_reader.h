// Standard MIDI File bytes to song tracks. The whole file is converted into a
// separate block first; the song is replaced only when every track has been
// read, so a broken file leaves the song as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/smf_events.h"
#include "song/record.h"
#include "song/song_info.h"

namespace stepstaff {

using Bytes = std::vector<uint8_t>;

// A converted file: the records of each track (without its end-of-track
// byte) and the settings the file gives. Settings the file does not give keep
// the values they had when the conversion started.
struct LoadedSong {
  Bytes track[16];
  int division = 24;
  uint32_t tempo = 700000;
  int beat = 24;
  int rith = 4;
  int code = 1;
  int tch[16] = {};
  char name[kNameSize] = {};
  char track_text[16][kTrackTextSize] = {};
  // The tempo, key and time-signature records that open track 0 in the file
  // (their bytes at the front of track[0]); taken out into `setup` when the
  // song has no room for them.
  size_t setup_bytes = 0;
  Bytes setup;
  int shortened = 0;  // notes whose gate was cut to kMaxGate
  int tracks_read = 0;
};

// Called before each of the 16 tracks is read (the progress bar).
using Progress = void (*)(int track);

// "MThd" within the first 10000 bytes: its offset, or -1.
long find_header(const uint8_t* data, size_t n);
// "MTrk" at one of the 4 positions from at: its offset, or -1.
long find_track(const uint8_t* data, size_t n, size_t at);

// Converts one track chunk's data into records. status is the file's running
// status, kept from track to track. False with a reason when the data is
// broken; `out` is then meaningless.
bool std2stm(Bytes& out, const uint8_t* ptr, size_t len, int track, uint8_t& status,
             LoadedSong& song, std::string& err, StopCheck stop = nullptr);

// Converts a whole file. song_room is the room the 16 tracks may take
// together (the song block less its 17 end bytes).
bool std2song(const uint8_t* data, size_t n, long song_room, LoadedSong& song,
              std::string& err, StopCheck stop = nullptr, Progress progress = nullptr);

// The current settings, the start values for std2song.
LoadedSong current_settings();
// Replaces the song and its settings with a converted file; the edit cursor
// and the marked area go to the start of the song.
void commit_song(const LoadedSong& song);

}  // namespace stepstaff
