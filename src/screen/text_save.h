// The text under a window, saved one column wider on each side. Clearing a
// window blanks the outside half of a full-width character that straddles
// its edge; restoring puts that half back with the rest.
#pragma once
#include <cstddef>
#include <cstdint>

namespace stepstaff {

struct CellRect {
  int left, top, right, bottom;  // screen cells, 1-based, inclusive
};

// Null when alloc gives no memory; the buffer is released with free().
uint32_t* save_text_under(const CellRect& r, void* (*alloc)(std::size_t));
void restore_text_under(const CellRect& r, const uint32_t* buf);

}  // namespace stepstaff
