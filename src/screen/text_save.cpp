#include "screen/text_save.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/display.h"

namespace stepstaff {

namespace {

namespace con = platform::con;

CellRect widened(const CellRect& r) {
  return {std::max(r.left - 1, 1), r.top, std::min(r.right + 1, platform::kTextColumns), r.bottom};
}

// A flank cell that the clearing turned into a blank while it was saved as
// something else.
bool blanked(int col, int row, uint32_t saved) {
  uint32_t now;
  con::gettext(col, row, col, row, &now);
  const platform::TextCell& c = platform::display().text[row - 1][col - 1];
  return now != saved && c.ch == U' ' && c.wide == 0;
}

}  // namespace

uint32_t* save_text_under(const CellRect& r, void* (*alloc)(std::size_t)) {
  CellRect w = widened(r);
  auto* buf = static_cast<uint32_t*>(alloc(size_t(con::text_bytes(w.left, w.top, w.right, w.bottom))));
  if (buf) con::gettext(w.left, w.top, w.right, w.bottom, buf);
  return buf;
}

void restore_text_under(const CellRect& r, const uint32_t* buf) {
  CellRect w = widened(r);
  int stride = w.right - w.left + 1;
  for (int row = r.top; row <= r.bottom; ++row) {
    const uint32_t* line = buf + size_t(row - r.top) * stride;
    int from = r.left, to = r.right;
    if (w.left < r.left && blanked(w.left, row, line[0])) from = w.left;
    if (w.right > r.right && blanked(w.right, row, line[stride - 1])) to = w.right;
    // One call per row, so both halves of a straddling character arrive together.
    con::puttext(from, row, to, row, line + (from - w.left));
  }
}

}  // namespace stepstaff
