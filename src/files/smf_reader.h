// Standard MIDI File bytes to song tracks. The whole file is converted into a
// song of its own first; the song is replaced only when every track has been
// read, so a broken file leaves the song as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/smf_events.h"
#include "song/record.h"
#include "song/song_snapshot.h"

namespace stepstaff {

using Bytes = std::vector<uint8_t>;

// Why a file was not read. Loading tells the user by this, not by the text.
enum class SmfError {
  None,
  NoHeader,  // no "MThd" where a header may be
  Broken,    // the file's data is not a song that can be read
  TooLarge,  // the song would not fit in the song block
};

// A file being read into a song of its own, which replaces the song only when
// the whole file has been read (SongSnapshot::restore). The reading starts
// from a blank song under the current settings; the file's meta events
// change the settings they name.
struct SmfRead {
  SongSnapshot song = SongSnapshot::blank();
  // Bytes of the tempo, key and time-signature records that open track 0 in
  // the file; taken out into song.setup when the song has no room for them.
  size_t setup_bytes = 0;
  int shortened = 0;  // notes whose gate was cut to kMaxGate
  int tracks_read = 0;
  int format = 1;
  int malformed = 0;    // meta events of a wrong size, left out
  int tracks_left = 0;  // track chunks after the 16th, left out
  int tracks_split = 0; // song tracks made from channels of multi-channel tracks
  std::vector<int> channels_left;  // channels split off that found no free track
  SmfError error = SmfError::None;
  std::string reason;  // the error for the user, when there is one
};

// Called before each of the 16 tracks is read (the progress bar).
using Progress = void (*)(int track);

// "MThd" within the first 10000 bytes: its offset, or -1.
long find_header(const uint8_t* data, size_t n);
// "MTrk" at one of the 4 positions from at: its offset, or -1.
long find_track(const uint8_t* data, size_t n, size_t at);

// Converts one track chunk's data into records. status is the file's running
// status, kept from track to track. False with read.reason when the data is
// broken; `out` is then meaningless.
bool std2stm(Bytes& out, const uint8_t* ptr, size_t len, int track, uint8_t& status,
             SmfRead& read, StopCheck stop = nullptr);

// Converts a whole file into read.song. song_room is the room the 16 tracks
// may take together (the song block less its 17 end bytes). False with
// read.error and read.reason when the file cannot be read.
bool std2song(const uint8_t* data, size_t n, long song_room, SmfRead& read,
              StopCheck stop = nullptr, Progress progress = nullptr);

}  // namespace stepstaff
