// Weak stand-ins for commands of parts not in the tree yet; see
// pending_parts.h. A key or start-up step that reaches one does nothing.
#include "editor/pending_parts.h"

#define PENDING __attribute__((weak))

namespace stepstaff {

PENDING void new_page() {}
PENDING void list_out(long, uint8_t*) {}
PENDING void del_onp(long, int) {}
PENDING void header(int) {}
PENDING void hanon_table(int) {}
PENDING void viewport(long, int) {}

PENDING void set_specialkey(int) {}
PENDING void special_key(int, int) {}
PENDING void report_area() {}
PENDING void name_report() {}
PENDING void channel_report() {}
PENDING void phrase_report(int) {}
PENDING void level_report() {}
PENDING void tempo_report(int) {}
PENDING void make_onpcursol() {}
PENDING void selectarea() {}
PENDING void onp_select(ONP) {}
PENDING void edit_onty(int) {}
PENDING void change_onp(uint8_t*, ONP) {}


PENDING int get_int(int16_t* value) {
  *value = 0;
  return 0;
}

PENDING void auto_play(int) {}
PENDING void tempo(int) {}
PENDING void end_play() {}
PENDING uint8_t* play_position(int) { return nullptr; }
PENDING int autoplay_mode() { return 0; }
PENDING int SYNC = -2;
PENDING uint32_t Atempo = 0;

PENDING void open_ctrl_menue() {}
PENDING void open_graph_menue() {}
PENDING void clear_dialog() {}


PENDING int load_std() { return -1; }
PENDING void stm2std() {}

}  // namespace stepstaff
