// The staff page: three systems of a treble and a bass staff, one per track,
// and the drawing of notes, rests, signs, ledger lines, bar lines, end marks
// and the symbols of control records. Drawing only; no record changes.
#pragma once
#include <cstdint>

#include "song/record.h"

namespace stepstaff {

// Geometry of a system k (0-2) on the screen.
constexpr int kSystemLeft = 52;
constexpr int kSystemTop = 37;
constexpr int kSystemPitch = 114;
constexpr int kSystemHeight = 113;  // rows below the top row (37..150 for system 0)
// Local y of the staff lines: upper 35..59, lower 71..95, middle ledger 65.
constexpr int kUpperTop = 35;
constexpr int kLowerTop = 71;
constexpr int kMiddleLine = 65;
constexpr int kLinePitch = 6;
constexpr int kRestTop = 36;

int system_right();                  // 639, or 463 while the event list is shown
long step_x(long xn);                // local x of a record xn steps after Top
int staff_y(int dk);                 // glyph origin y of a note at staff position dk

void nomal_view();
void viewport(long xn, int ch);
void new_page();
void gosenfu();
void header(int chord);
void chord_header(int chord, int mode);
void del_onp(long xn, int ch);
void phrase_on();
void put_eof(long xn);
void put_status(long xn, const uint8_t* curd, int iy);
void set_onp(long xn, const ONP* cur, int up_down);
void set_kyuf(int x, int onp);
void l_line(int x, int dk);
void u_line(int x, int dk);
void sharp_on(int x, int y);
void flat_on(int x, int y);
void natural_on(int x, int y);
// Repeat marks at step offset xn, and the 2 x 2 dot they are made of.
void repeat_start_on(long xn);
void repeat_on(long xn);
void dot4(int cx, int cy, int onoff);

// One track's staff from record curd, placed xn steps after Top, to the right
// edge of the page or the end of the track.
void list_out(long xn, uint8_t* curd);
// At most this many notes of one time position are drawn.
constexpr int kMaxChord = 15;

// Drawing that belongs to other modules, called when set: the mouse guides
// (after the page or margins are cleared, while the mouse is in use), the
// marked-area column, and the numbered mark standing on a record of the time
// position that begins at curd (or on curd, the end of the track).
extern void (*Mouse_guides_redraw)();
extern void (*Area_column_on)(long xn);
extern void (*Mark_on)(long xn, const uint8_t* curd);

}  // namespace stepstaff
