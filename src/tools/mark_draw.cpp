// A mark on the staff: its digit from the Number glyphs in a tall box, in
// the current system.
#include <cstdint>

#include "score/staff.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "tools/marks.h"

namespace stepstaff {

namespace {

struct DigitGlyph {
  int n;
  int8_t xy[17][2];
};

// Digits 0-9 on a 5 x 7 grid.
const DigitGlyph Number[10] = {
    {16, {{1,0},{2,0},{3,0},{0,1},{4,1},{0,2},{4,2},{0,3},{4,3},{0,4},{4,4},{0,5},{4,5},{1,6},{2,6},{3,6}}},
    {7, {{2,0},{2,1},{2,2},{2,3},{2,4},{2,5},{2,6}}},
    {15, {{1,0},{2,0},{3,0},{0,1},{4,1},{0,2},{4,2},{3,3},{2,4},{1,5},{0,6},{1,6},{2,6},{3,6},{4,6}}},
    {15, {{1,0},{2,0},{3,0},{0,1},{4,1},{4,2},{1,3},{2,3},{3,3},{4,4},{0,5},{4,5},{1,6},{2,6},{3,6}}},
    {16, {{0,0},{3,0},{0,1},{3,1},{0,2},{3,2},{0,3},{1,3},{2,3},{3,3},{4,3},{3,4},{3,5},{3,6},{0,0},{0,0}}},
    {17, {{0,0},{1,0},{2,0},{3,0},{4,0},{0,1},{0,2},{0,3},{1,3},{2,3},{3,3},{4,4},{4,5},{0,6},{1,6},{2,6},{3,6}}},
    {17, {{1,0},{2,0},{3,0},{0,1},{4,1},{0,2},{0,3},{1,3},{2,3},{3,3},{0,4},{4,4},{0,5},{4,5},{1,6},{2,6},{3,6}}},
    {13, {{0,0},{1,0},{2,0},{3,0},{4,0},{0,1},{4,1},{0,2},{4,2},{3,3},{3,4},{2,5},{2,6}}},
    {17, {{1,0},{2,0},{3,0},{0,1},{4,1},{0,2},{4,2},{1,3},{2,3},{3,3},{0,4},{4,4},{0,5},{4,5},{1,6},{2,6},{3,6}}},
    {17, {{1,0},{2,0},{3,0},{0,1},{4,1},{0,2},{4,2},{1,3},{2,3},{3,3},{4,3},{4,4},{0,5},{4,5},{1,6},{2,6},{3,6}}},
};

constexpr int kBoxWidth = 18;
constexpr int kBoxHeight = 111;

}  // namespace

void mark(int number, long xn, int mode) {
  if (number < 0 || number > 9) return;
  int cx = static_cast<int>(step_x(xn)) + 7;
  int c = mode == 1 ? C_marker : C_back;
  const DigitGlyph& g = Number[number];
  for (int i = 0; i < g.n; ++i) GPSET(cx + 2 + g.xy[i][0], 5 + g.xy[i][1], c);
  GLINECOLOR(c);
  GLINE(cx, 2, cx + kBoxWidth, 2);
  GLINE(cx + kBoxWidth, 2, cx + kBoxWidth, 2 + kBoxHeight);
  GLINE(cx + kBoxWidth, 2 + kBoxHeight, cx, 2 + kBoxHeight);
  GLINE(cx, 2 + kBoxHeight, cx, 2);
}

}  // namespace stepstaff
