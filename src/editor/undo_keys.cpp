#include "editor/undo_keys.h"

#include <vector>

#include "score/accidentals.h"
#include "score/marked_area.h"
#include "score/navigation.h"
#include "score/status_line.h"
#include "score/step_entry.h"
#include "score/view.h"
#include "song/edit_history.h"
#include "song/song_info.h"
#include "song/track.h"
#include "tools/marks.h"
#include "tools/settings.h"

namespace stepstaff {

namespace {

// Marks as (offset, number) pairs.
void marks_to_history(std::vector<long>& out) {
  for (int i = 0; i < mark_count(); ++i) {
    out.push_back(static_cast<long>(Marker_table[i].position - CURD_TOP));
    out.push_back(Marker_table[i].number);
  }
}

void marks_from_history(const std::vector<long>& in) {
  MARKER marks[kMarkSlots];
  int n = 0;
  for (size_t i = 0; i + 1 < in.size() && n < kMarkSlots - 1; i += 2)
    marks[n++] = MARKER{CURD_TOP + in[i], static_cast<int16_t>(in[i + 1])};
  put_marks(marks, n);
}

const bool kHistoryHooked = (Marks_to_history = marks_to_history,
                             Marks_from_history = marks_from_history, Edit_under_way = chord_open, true);

// The page as the step left it: a step may have changed the time base or
// the key as well as the records.
void show_step(const char* what, const char* name, int division, int code) {
  if (Division != division) division_changed();
  if (Code != code) key_signature_changed();
  if (Tonty < Top || Tonty - Top >= static_cast<uint32_t>(Width)) Top = Tonty / Width * Width;
  page_list(Top, Disp_ch);
  cursol(static_cast<int>(Tonty - Top), 1);
  channel_report();
  edit_report(what, name);
}

}  // namespace

void undo_key() {
  const int division = Division, code = Code;
  if (const char* name = history_undo()) show_step("undo", name, division, code);
}

void redo_key() {
  const int division = Division, code = Code;
  if (const char* name = history_redo()) show_step("redo", name, division, code);
}

}  // namespace stepstaff
