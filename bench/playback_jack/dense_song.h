// A dense song for timing measurements, built in the song store, and the
// note messages it should produce, computed from its steps alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stepstaff::bench {

constexpr int kDenseDivision = 480;      // ticks per quarter note
constexpr uint32_t kDenseTempo = 250000;  // 240 beats per minute

struct ExpectedEvent {
  uint32_t tick;  // from the start of the song
  uint8_t status, data1, data2;
};

struct DenseSong {
  uint32_t ticks = 0;  // the last note's start lies before this
  long bytes = 0;      // used in the song block
  std::vector<ExpectedEvent> events;  // in time order
};

// 16 tracks on channels 1-16 of notes and two-note chords, steps of 2-127
// ticks, every gate shorter than its step, lasting about seconds. Sets
// Division, Tempo and the channel map; track 1 opens with a tempo record.
// False, with the reason in error, when the song block cannot hold it.
bool make_dense_song(double seconds, uint32_t seed, DenseSong* song, std::string* error);

// Ticks and nanoseconds of the song's time base.
double tick_ns();

}  // namespace stepstaff::bench
