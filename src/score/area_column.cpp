// The column drawn behind each time position of the marked area, with the
// staff lines kept across it.
#include "score/marked_area.h"
#include "score/staff.h"
#include "screen/color.h"
#include "screen/gdriver.h"

namespace stepstaff {

namespace {

constexpr int kColumnWidth = 18;

}  // namespace

void marker_on(long xn) {
  int x = static_cast<int>(step_x(xn)) + 7;
  GFILLCOLOR(C_marker);
  GBAR(x, 0, x + kColumnWidth, kSystemHeight);
  GLINECOLOR(C_line);
  for (int n = 0; n <= 10; ++n) {
    if (n == 5) continue;  // the middle C line is a ledger line, not drawn across
    int y = kUpperTop + kLinePitch * n;
    GLINE(x, y, x + kColumnWidth, y);
  }
}

}  // namespace stepstaff
