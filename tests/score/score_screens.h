// The screens the staff tests look at: the start screen of a colour scheme
// and a test song holding every kind of thing the staff draws.
#pragma once
#include "score/status_line.h"
#include "score_fixture.h"

namespace stepstaff::test {

// The first page of the song in memory, as the page lister draws it.
inline void draw_page() {
  new_page();
  for (int s = 0; s < 3; ++s) {
    int t = Disp_ch + s;
    if (t > 15) break;
    viewport(0, t);
    if (get_curd(Top, t) < 3) list_out(static_cast<long>(Cp.tonty) - static_cast<long>(Top), Cp.curd);
  }
  viewport(0, Ch);
}

// The screen after start-up with an empty song, in the order start-up draws.
inline void draw_start_screen(int scheme) {
  set_color(scheme);
  make_onpcursol();
  selectarea();
  ONP first = Cur;
  first.note = 0xFF;
  onp_select(&first);
  name_report();
  draw_page();
  level_report();
  set_specialkey(0);
  report_area();
  hanon_table(Code);
  header(Code);
  channel_report();
  phrase_report(1);
  tempo_report(1);
}

}  // namespace stepstaff::test
