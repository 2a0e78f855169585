// Walking the records of a track: record by record, time position by time
// position, to a tick; and removing records. Walks never pass the end of the
// song (0xFE) nor, going back, the start of the record's track.
#include <cstring>

#include "platform/irq.h"
#include "song/record.h"
#include "song/track.h"

namespace stepstaff {

namespace {


bool at_end(const uint8_t* curd) { return *curd == kEndOfTrack || *curd == kEndOfSong; }

// Record bytes from curd up to and including the first record with a step,
// or up to (not including) the end-of-track byte.
long time_position_bytes(const uint8_t* curd, const uint8_t* limit) {
  const uint8_t* p = curd;
  while (p < limit && !at_end(p)) {
    bool last = st_of(p) != 0;
    p += size_of(p);
    if (last) break;
  }
  return p - curd;
}

}  // namespace

uint8_t* inc_curd(uint8_t* curd) { return at_end(curd) ? curd : curd + size_of(curd); }

uint8_t* dec_curd(uint8_t* curd) { return curd - size_of_prv(curd); }

uint8_t* inc_step(uint8_t* curd) {
  const uint8_t* limit = song_end();
  return curd + time_position_bytes(curd, limit);
}

uint8_t* dec_step(uint8_t* curd) {
  int n = size_of_prv(curd);
  uint8_t* p = curd - n;
  while (n != 0) {
    n = size_of_prv(p);
    if (n == 0 || st_of(p - n) != 0) break;
    p -= n;
  }
  return p;
}

long get_step(uint8_t* curd) {
  const uint8_t* limit = song_end();
  const uint8_t* p = curd;
  while (p < limit && !at_end(p)) {
    long st = st_of(p);
    if (st != 0) return st;
    p += size_of(p);
  }
  return 0;
}

namespace {

// Passes the leading records of a time position whose first byte is at
// least `from` (and that are not the end of the track).
uint8_t* skip_leading(uint8_t* curd, uint8_t from) {
  const uint8_t* limit = song_end();
  while (curd < limit && !at_end(curd) && curd[0] >= from && st_of(curd) == 0)
    curd += size_of(curd);
  return curd;
}

}  // namespace

uint8_t* go_top(uint8_t* curd) { return skip_leading(curd, 0x81); }

uint8_t* go_ctrl(uint8_t* curd) { return skip_leading(curd, 0xF0); }

uint32_t get_tonty(uint8_t* curd) {
  uint8_t* p = get_topcurd(Ch);
  const uint8_t* track_end = end_of_track(Ch);
  uint32_t t = 0;
  while (p < curd && p < track_end) {
    t += static_cast<uint32_t>(get_step(p));
    p = inc_step(p);
  }
  return t;
}

int get_curd(uint32_t total, int ch) {
  if (ch < 0 || ch > 15) return 3;
  uint8_t* p = get_topcurd(ch);
  const uint8_t* track_end = end_of_track(ch);
  if (*p == kEndOfTrack) {
    Cp = CurdPos{p, 0};
    return total == 0 ? 2 : 3;
  }
  if (total == 0) {
    Cp = CurdPos{p, 0};
    return 1;
  }
  uint64_t sum = 0;
  while (p < track_end && !at_end(p)) {
    sum += static_cast<uint64_t>(st_of(p));
    p += size_of(p);
    if (sum >= total) {
      Cp = CurdPos{p, static_cast<uint32_t>(sum)};
      if (*p == kEndOfTrack) return 2;
      return sum == total ? 0 : 1;
    }
  }
  return 3;
}

void del_curd(uint8_t* curd) {
  if (at_end(curd)) return;
  platform::IrqGuard lock;
  int k = track_of(curd);
  int n = size_of(curd);
  if (data_move(curd, -n)) Data_width[k] = static_cast<uint16_t>(Data_width[k] - n);
}

bool rewrite_record(uint8_t* curd, const uint8_t* bytes, int n) {
  if (at_end(curd) || n <= 0) return false;
  int k = track_of(curd);
  int old = size_of(curd);
  int delta = n - old;
  if (delta > 0 && !room_for(k, delta)) return false;
  platform::IrqGuard lock;
  bool area_ends_after = E_marker == curd + old;
  // Opened or closed behind the record's first n bytes, never in front.
  uint8_t* pos = curd + (delta > 0 ? old : n);
  if (delta != 0 && !data_move(pos, delta)) return false;
  Data_width[k] = static_cast<uint16_t>(Data_width[k] + delta);
  std::memcpy(curd, bytes, n);
  if (area_ends_after) E_marker = curd + n;
  return true;
}

void del_step(uint8_t* curd) {
  if (at_end(curd)) return;
  platform::IrqGuard lock;
  int k = track_of(curd);
  long n = time_position_bytes(curd, end_of_track(k));
  if (n > 0 && data_move(curd, static_cast<int>(-n)))
    Data_width[k] = static_cast<uint16_t>(Data_width[k] - n);
}

}  // namespace stepstaff
