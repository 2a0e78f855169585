// Commands of other parts of the program that the editor calls but that are
// not in the tree yet. Each has a do-nothing weak definition in
// pending_parts.cpp; the real definition replaces it, and the declaration
// here goes away when the part's own header arrives.
#pragma once
#include <cstdint>

#include "song/record.h"

namespace stepstaff {

// Staff drawing.
void new_page();
void list_out(long xn, uint8_t* curd);
void del_onp(long xn, int ch);
void header(int chord);
void hanon_table(int chord);
void viewport(long xn, int ch);

// Status line, reports and the note value palette.
void set_specialkey(int mode);
void special_key(int no, int status);
void report_area();
void name_report();
void channel_report();
void phrase_report(int phrase_num);
void level_report();
void tempo_report(int onoff);
void make_onpcursol();
void selectarea();
void onp_select(ONP cur);
void edit_onty(int onp);
void change_onp(uint8_t* curd, ONP cur);

// Numeric entry.
int get_int(int16_t* value);

// Playback.
void auto_play(int mode);
void tempo(int updown);
void end_play();
uint8_t* play_position(int ch);
int autoplay_mode();  // AUTOPLAYF
extern int SYNC;
extern uint32_t Atempo;

// Command menus.
void open_ctrl_menue();
void open_graph_menue();
void clear_dialog();

// Song files.
int load_std();
void stm2std();

}  // namespace stepstaff
