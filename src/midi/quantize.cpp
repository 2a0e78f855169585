#include "midi/quantize.h"

#include "song/record.h"
#include "song/track.h"

namespace stepstaff {

int rounding_limit(int grid) { return grid == 3 ? 1 : grid / 2 - 1; }

long quantized_step(long s, int grid) {
  if (grid <= 0) return s;
  const long whole = s / grid;
  return grid * (s % grid > rounding_limit(grid) ? whole + 1 : whole);
}

bool quantize_track(int ch, int grid) {
  for (uint8_t* r = get_topcurd(ch); *r != kEndOfTrack; r = inc_curd(r)) {
    const long s = st_of(r);
    if (r[0] > 0x80 || s == 0) continue;
    ONP cur;
    read_curd(r, &cur);
    cur.st = static_cast<int32_t>(quantized_step(s, grid));
    if (cur.st == s) continue;
    uint8_t bytes[8];
    const int n = encode_onp(cur, bytes);
    if (!rewrite_record(r, bytes, n)) return false;
  }
  return true;
}

}  // namespace stepstaff
