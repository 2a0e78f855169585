// Weak stand-ins for commands of parts not in the tree yet; see
// pending_parts.h. A key or start-up step that reaches one does nothing.
#include "editor/pending_parts.h"

#include "screen/gdriver.h"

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

PENDING void set_color(int) {}
PENDING int16_t C_back = 0;
PENDING int16_t C_cursol = 7;
PENDING int16_t T_name = 0xE0;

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

PENDING uint16_t KEYBOAD() { return 0xFF; }
PENDING void sound_on(uint8_t, uint8_t, int) {}
PENDING void midi_out(uint8_t) {}

PENDING int load_std() { return -1; }
PENDING void stm2std() {}

PENDING void GINIT(void*) {}
PENDING void GMODE() {}
PENDING void GVIEWPORT(int, int, int, int) {}
PENDING void GVIEWSETTING(viewporttype*) {}
PENDING void GLINECOLOR(int) {}
PENDING void GFILLCOLOR(int) {}
PENDING void GBACKCOLOR(int) {}
PENDING void GCLEAR() {}
PENDING void GLINE(int, int, int, int) {}
PENDING void GPALETTE(int, int, int, int) {}

}  // namespace stepstaff
