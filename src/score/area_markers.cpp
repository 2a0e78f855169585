// Setting the two ends of the marked area at the cursor.
#include "score/marked_area.h"
#include "score/navigation.h"
#include "score/view.h"
#include "song/record.h"
#include "song/track.h"

namespace stepstaff {

int16_t Marker_ch = 0;

void area_reset() {
  S_marker = E_marker = CURD_TOP;
  Marker_ch = 0;
}

bool area_in_track(int ch) {
  if (!S_marker || !E_marker || S_marker >= E_marker) return false;
  return S_marker >= get_topcurd(ch) && E_marker <= end_of_track(ch);
}

namespace {

void redraw_with_cursor() {
  redraw_track();
  cursol(static_cast<int>(Tonty - Top), 1);
}

}  // namespace

void smarker_set(uint8_t* curd) {
  if (!curd || *curd == kEndOfTrack) return;
  S_marker = curd;
  E_marker = inc_step(curd);
  Marker_ch = static_cast<int16_t>(Ch);
  redraw_with_cursor();
}

void emarker_set(uint8_t* curd) {
  // The start must still be a record of this track: the end is put after it
  // in the same track or not at all.
  if (!curd || Marker_ch != Ch || curd <= S_marker || S_marker < get_topcurd(Ch)) return;
  E_marker = *curd == kEndOfTrack ? curd : inc_step(curd);
  redraw_with_cursor();
}

void start_mark_key() { smarker_set(Curd); }
void end_mark_key() { emarker_set(Curd); }

}  // namespace stepstaff
