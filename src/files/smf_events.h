// The events of one Standard MIDI File track chunk, split out with their
// absolute times and checked against the chunk's bounds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace stepstaff {

// Asked between events; true stops reading the chunk there (the user pressed
// Enter).
using StopCheck = bool (*)();

enum class SmfKind : uint8_t { NoteOn, NoteOff, Rest, Channel, Meta, Exclusive, Repeat, Skip };

struct SmfEvent {
  uint64_t time = 0;
  SmfKind kind = SmfKind::Skip;
  uint8_t status = 0;  // channel status, or F0/F7/F4/F5/FF
  uint8_t d1 = 0, d2 = 0;  // data bytes; the meta type in d1
  const uint8_t* data = nullptr;  // exclusive and meta data
  uint32_t len = 0;
};

struct TrackScan {
  std::vector<SmfEvent> events;
  uint64_t end_time = 0;  // the end-of-track event's time
  bool had_channel = false;
  uint8_t last_channel = 0;
};

// Splits the chunk [p, end) into events up to its end-of-track event (or the
// chunk's end, or a stop request). status is the file's running status, kept
// from chunk to chunk. False with a reason when the chunk is broken.
bool scan_track(const uint8_t* p, const uint8_t* end, uint8_t& status, TrackScan& scan,
                std::string& err, StopCheck stop);

}  // namespace stepstaff
