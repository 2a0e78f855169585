#include "score/view.h"

#include "score/marked_area.h"

#include "song/song_info.h"
#include "song/song_snapshot.h"

namespace stepstaff {

uint32_t Top = 0;
int Width = 144;
int Step_size = 96;
int Disp_ch = 0;
int Oct = -3;
int S_window = -2;

int page_width() {
  long pixels = S_window == 1 ? 384 : 576;
  return static_cast<int>(static_cast<long>(Division) * pixels / Step_size);
}

void reset_view() {
  Top = 0;
  Step_size = 96;
  Disp_ch = 0;
  Oct = -3;
  S_window = -2;
  Width = page_width();
}

namespace {

// A snapshot of the song keeps the page with the cursor.
void page_to_snapshot(SongCursor& cursor) {
  cursor.top = Top;
  cursor.disp_ch = Disp_ch;
  cursor.marker_ch = Marker_ch;
}

void page_from_snapshot(const SongCursor& cursor) {
  Top = cursor.top;
  Disp_ch = cursor.disp_ch >= 0 && cursor.disp_ch <= 15 ? cursor.disp_ch : 0;
  Marker_ch = static_cast<int16_t>(cursor.marker_ch >= 0 && cursor.marker_ch <= 15 ? cursor.marker_ch : 0);
}

const bool kPageLent =
    (Page_to_snapshot = page_to_snapshot, Page_from_snapshot = page_from_snapshot, true);

}  // namespace

}  // namespace stepstaff
