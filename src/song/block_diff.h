// The one stretch of whole records in which two song blocks differ.
#pragma once
#include <cstdint>

namespace stepstaff {

// A block's used bytes (16 tracks, each with its 0xFD, then 0xFE) and its
// widths.
struct BlockView {
  uint8_t* bytes;
  long size;
  const uint16_t* widths;
};

// Equal prefix and suffix: was[pos, was_end) became now[pos, now_end), and
// the bytes before pos and from the two ends on are the same. pos and both
// ends are record starts in their blocks, so a pointer outside the stretch
// stays on a record.
struct BlockChange {
  long pos = 0;
  long was_end = 0;
  long now_end = 0;
};

// False when the blocks hold the same records. The working count of a
// repeat-end record (its third byte, which playback counts down) is not a
// change: where only that differs, was takes it from now.
bool block_change(const BlockView& was, const BlockView& now, BlockChange& change);

// True when the n bytes at a and at b (whole records of one track) are the
// same records, the working counts of repeat ends aside.
bool same_records(const uint8_t* a, const uint8_t* b, long n);

}  // namespace stepstaff
