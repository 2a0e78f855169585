#include "song/block_diff.h"

#include <algorithm>
#include <cstring>

#include "song/record.h"

namespace stepstaff {

namespace {

// Compared a chunk at a time first: memcmp runs through a full block in
// tens of microseconds.
constexpr long kChunk = 512;

long first_difference(const uint8_t* a, const uint8_t* b, long from, long to) {
  long i = from;
  while (to - i >= kChunk && std::memcmp(a + i, b + i, kChunk) == 0) i += kChunk;
  while (i < to && a[i] == b[i]) ++i;
  return i;
}

// Equal bytes counted back from the two ends, from s up to at most limit.
long equal_tail(const uint8_t* a_end, const uint8_t* b_end, long s, long limit) {
  while (limit - s >= kChunk && std::memcmp(a_end - s - kChunk, b_end - s - kChunk, kChunk) == 0)
    s += kChunk;
  while (s < limit && a_end[-1 - s] == b_end[-1 - s]) ++s;
  return s;
}

long record_bytes(const uint8_t* p) {
  if (*p == kEndOfTrack || *p == kEndOfSong) return 1;
  return std::max(1, size_of(p));
}

// The start of the record of v that holds byte off.
long record_holding(const BlockView& v, long off) {
  long top = 0;
  for (int k = 0; k < 16; ++k) {
    long end = top + v.widths[k];  // the track's 0xFD
    if (off <= end) {
      long q = top;
      while (q + record_bytes(v.bytes + q) <= off) q += record_bytes(v.bytes + q);
      return q;
    }
    top = end + 1;
  }
  return top;  // the 0xFE byte
}

bool count_byte(const BlockView& v, long i) {
  return i >= 2 && v.bytes[i - 2] == 0xF4 && record_holding(v, i - 2) == i - 2;
}

// Byte i of was and byte j of now are the working counts of the same
// repeat-end record.
bool only_count_differs(const BlockView& was, const BlockView& now, long i, long j) {
  return i >= 2 && j >= 2 && was.bytes[i - 1] == now.bytes[j - 1] && count_byte(was, i) &&
         count_byte(now, j);
}

long next_record(const BlockView& v, long at) {
  return std::min(v.size, at + record_bytes(v.bytes + at));
}

}  // namespace

bool same_records(const uint8_t* a, const uint8_t* b, long n) {
  if (n <= 0 || std::memcmp(a, b, static_cast<size_t>(n)) == 0) return true;
  for (long i = 0; i < n;) {
    const long size = std::min(record_bytes(a + i), n - i);
    if (a[i] == 0xF4 && size >= 3) {
      if (b[i] != 0xF4 || a[i + 1] != b[i + 1] || std::memcmp(a + i + 3, b + i + 3, size - 3) != 0) return false;
    } else if (std::memcmp(a + i, b + i, static_cast<size_t>(size)) != 0) {
      return false;
    }
    i += size;
  }
  return true;
}

bool block_change(const BlockView& was, const BlockView& now, BlockChange& change) {
  const long common = std::min(was.size, now.size);
  long p = first_difference(was.bytes, now.bytes, 0, common);
  while (p < common && only_count_differs(was, now, p, p)) {
    was.bytes[p] = now.bytes[p];
    p = first_difference(was.bytes, now.bytes, p + 1, common);
  }
  if (p == common && was.size == now.size) return false;
  const long limit = common - p;
  const uint8_t* was_end = was.bytes + was.size;
  const uint8_t* now_end = now.bytes + now.size;
  long s = equal_tail(was_end, now_end, 0, limit);
  while (s < limit) {
    const long i = was.size - 1 - s, j = now.size - 1 - s;
    if (!only_count_differs(was, now, i, j)) break;
    was.bytes[i] = now.bytes[j];
    s = equal_tail(was_end, now_end, s + 1, limit);
  }
  // Whole records: back to the start of the record holding p, then on to
  // record starts that stand as far from both ends.
  const long pos = record_holding(now, p);
  long a = pos, b = pos;
  while (a < now.size - s) a = next_record(now, a);
  while (b < was.size - s) b = next_record(was, b);
  while (now.size - a != was.size - b) {
    if (now.size - a > was.size - b)
      a = next_record(now, a);
    else
      b = next_record(was, b);
  }
  change = BlockChange{pos, b, a};
  return true;
}

}  // namespace stepstaff
