// Note entry and commands by mouse: the hover over the score that moves the
// cursor and shows where a note would go, clicks that enter or delete notes,
// the buttons of the function-key bar, the status band and the note value
// palette, the semitone window and the two command menus side by side. Each
// pass of the main loop turns the queued mouse events into one key code.
#pragma once
#include <cstdint>

namespace stepstaff {

// Where the last hover was.
struct position {
  int ch = 0;                 // track
  uint8_t* curd = nullptr;    // first record of the time group under the mouse
  uint8_t* scurd = nullptr;   // the note under the mouse, else curd
  uint32_t tonty = 0;         // time of curd
  uint8_t note = 0;           // staff step 0-36, 255 lowest rows, 253 end of track
};

struct NoteMarker {
  uint8_t dnk = 0;  // staff step shown, 0 for none
  int ch = 0;
  int x = 0, y = 0;  // where its image went, in the track's viewport
};

// Classes of a point (mouse_position_check).
namespace hover {
constexpr int kOnNote = 0, kAtGroup = 1, kFreePlace = 2, kEndOfTrack = 3, kOutside = 4;
}

extern int Okf;  // 0 note entry, 1 rest entry
extern NoteMarker Mark;
extern position pos;
extern int status;
extern int py;
extern int pnote;
extern int Pch;
extern int Psu, Psd, Psm;
extern int Rx, Ry;
extern const uint16_t Mouse_cursol[32];

// Key codes: low byte a scan code (or 255: handled here, the screen
// changed), high byte the shift state.
constexpr uint16_t kMouseHandled = 0x00FF;

int init_mouse();  // 0 ready, -1 without a driver
void mouse_setup();
// mouse_setup again when the key signature changed since it last ran.
void mouse_setup_if_key_changed();
void get_mouse_marker();
void end_mouse();
uint16_t mouse_input(uint16_t key);
int mouse_position_check(int x, int y, position* p);
void onp_selecter(int x);
void tone_updown(position* p);
// The command menus a right click away from notes opens (set by the
// editor, which holds the menus); returns the chosen command's key code.
extern uint16_t (*Mouse_menus)();
void mouse_disp();
void mouse_arrow();
void mouse_arrow_y();
void onp_kyuf();

// Guide lines over track ch's staff: on_off 1 draws them when off, -2
// takes them away when on.
void uline(int ch, int on_off);
void dline(int ch, int on_off);
void mline(int ch, int on_off);
void up_line();
void down_line();
void mid_line();
void delete_line();

// The marker: drawn at step dnk of the current track at local x (exclusive
// or), and taken away again.
void note_marker_on(uint8_t dnk, int x);
void note_marker_off();

// The staff step a note is drawn on, 0 when it is outside the staff.
int drawn_step(uint8_t note);

// For windows answered by the mouse: the pointer kept over the rows of
// window rows from x1 to x2 and put at (x0, y0); the line under a moved
// pointer (0 the title row), -1 a press, -3 ESC, -2 nothing yet.
struct WINDOW;
void confine_to(const WINDOW& rows, int x1, int x2, int x0, int y0);
void lift_confinement();
int next_move(int y_base);

// Forgets the hover, marker, guides and mode (tests, start-up).
void reset_mouse_entry();

}  // namespace stepstaff
