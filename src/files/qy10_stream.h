// The QY10's compact event stream, built from the song before anything is
// sent: up to four tracks, time in 24 steps per quarter note.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace stepstaff {

constexpr size_t kQy10StreamBytes = 50000;  // the whole stream, FD included
constexpr size_t kQy10TrackBytes = 30000;   // a track is cut once it passes this
constexpr int kQy10Tracks = 4;
constexpr int kQy10MaxLength = 2047;        // the longest note the stream holds
constexpr int kQy10MaxWait = 4095;          // the longest single wait

namespace qy10 {
constexpr uint8_t kTrackStart = 0xF0, kTrackEnd = 0xF2, kStreamEnd = 0xFD;
constexpr uint8_t kNoEvent = 0xF8, kProgram = 0xFC, kBend = 0xFE;
}  // namespace qy10

struct Qy10Stream {
  std::vector<uint8_t> bytes;   // the stream, ending with FD
  std::vector<int> sent;        // song tracks in it, in order
  std::vector<int> cut;         // of those, the ones cut at kQy10TrackBytes
  std::vector<int> left_out;    // tracks due to go that did not fit the stream
  int notes_limited = 0;        // notes whose length was cut to kQy10MaxLength
};

// The events of the records from curd to the end of its track, for a time
// base of division ticks a quarter note. Stops once more than max bytes are
// in out; true when it got to the end of the track.
bool qy10_track_events(const uint8_t* curd, int division, size_t max, std::vector<uint8_t>& out,
                       int& notes_limited);

// The stream of the song: tracks 0-15 in order, empty and muted ones
// skipped, at most four. A track that would not fit the stream whole is
// not sent, nor any after it.
Qy10Stream make_qy10_stream();

}  // namespace stepstaff
