#include "editor/song_view.h"

#include "score/accidentals.h"
#include "score/marked_area.h"
#include "score/navigation.h"
#include "score/staff.h"
#include "score/status_line.h"
#include "score/view.h"
#include "song/edit_history.h"
#include "song/song_info.h"
#include "song/track.h"
#include "tools/marks.h"

namespace stepstaff {

void editor_on_new_song() {
  Ch = 0;
  Tonty = 0;
  Top = 0;
  Disp_ch = 0;
  Width = page_width();
  hanon_table(Code);
  // A new or loaded song starts with no marked area and no marks.
  area_reset();
  init_mark();
  goto_home();
  header(Code);
  channel_report();
  // Last, so that a long name covers the track and bar read-outs.
  name_report();
  // The old song is on disk or was asked about: its steps go with it.
  history_clear();
}

}  // namespace stepstaff
