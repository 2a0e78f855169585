// Drawing the page and the cursor mark.
#include "mouse/drum_window.h"
#include "score/accidentals.h"
#include "score/navigation.h"
#include "score/note_palette.h"
#include "score/staff.h"
#include "score/status_line.h"
#include "score/view.h"
#include "screen/color.h"
#include "screen/gdriver.h"
#include "song/song_info.h"
#include "song/track.h"

namespace stepstaff {

void set_channel(int ch) { viewport(0, ch); }

void page_list(uint32_t top, int disp_ch) {
  new_page();
  for (int s = 0; s < 3; ++s) {
    int t = disp_ch + s;
    if (t > 15) break;
    set_channel(t);
    // A track that ends before top stays empty on this page.
    if (get_curd(top, t) < 3) list_out(static_cast<long>(Cp.tonty - top), Cp.curd);
  }
  set_channel(Ch);
  drum_redraw();
}

// The whole staff, not just from the change: a glyph left of the change may
// reach into the cleared stretch, and nothing drawn stays half-erased.
void redraw_track() {
  del_onp(0, Ch);
  if (get_curd(Top, Ch) < 3) list_out(static_cast<long>(Cp.tonty - Top), Cp.curd);
}

void cursol(int xn, int mode) {
  int x = static_cast<int>(static_cast<long>(xn) * Step_size / Division) + 10;
  GLINECOLOR(mode == 1 ? C_cursol : C_back);
  GLINE(x, -5, x, 0);
  GLINE(x, 0, x - 3, -3);
  GLINE(x + 3, -3, x, 0);
  // The top of the mark of the first staff lies in the status band's last
  // row: erasing gives that pixel back to the band.
  if (mode != 1 && Ch % 3 == 0) GPSET(x, -5, C_empty);
}

void cursol_inc(uint32_t tonty, long d) {
  cursol(static_cast<int>(tonty - Top), 0);
  cursol(static_cast<int>(tonty + d - Top), 1);
}

}  // namespace stepstaff
