#include "editor/record_view.h"

#include "editor/main_loop.h"
#include "score/navigation.h"
#include "score/status_line.h"
#include "score/view.h"
#include "song/track.h"

namespace stepstaff {

void recorded_note_shown(long step) {
  if (Autoinc != 1) return;
  redraw_track();
  const long long next = static_cast<long long>(Tonty) + step;
  if (next - Top < Width) {
    cursol_inc(Tonty, step);
  } else {
    Top = static_cast<uint32_t>(next / Width * Width);
    page_list(Top, Disp_ch);
    cursol(static_cast<int>(next - Top), 1);
  }
}

void recording_end_shown() {
  if (Width > 0 && (Tonty < Top || Tonty - Top >= static_cast<uint32_t>(Width)))
    Top = Tonty / Width * Width;
  page_list(Top, Disp_ch);
  cursol(static_cast<int>(Tonty - Top), 1);
}

}  // namespace stepstaff

namespace stepstaff {

void recording_shift_shown(bool shifted) {
  set_specialkey(shifted ? 1 : 0);
  if (!shifted) special_key(9, 1);
}

}  // namespace stepstaff
