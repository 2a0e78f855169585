// The runtime's text-screen functions (a conio-style console) on the text
// plane: a text window, a cursor, an attribute, formatted output, line input,
// key test and key read, save and restore of a cell rectangle. Positions are
// 1-based; window corners are screen cells, cursor positions window-relative.
#pragma once
#include <cstdint>
#include <vector>

namespace stepstaff::platform::con {

struct TextInfo {
  int left = 1, top = 1, right = 80, bottom = 25;  // the window
  int attr = 0xE0;
  int cur_x = 1, cur_y = 1;  // window-relative
};

TextInfo info();
void window(int left, int top, int right, int bottom);
void gotoxy(int x, int y);
int wherex();
int wherey();
void cursor_visible(bool on);
bool cursor_shown();
void textattr(int attr);
int getattr();

// Output is UTF-8. '\n' goes to column 1 of the next line, '\r' to column 1,
// '\b' one column back; writing past the window's bottom scrolls the window.
// A full-width character takes two cells.
int cprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void cputs(const char* s);
void putch(int c);
void clrscr();   // blanks the window with the current attribute, cursor to 1,1
void clreol();

// Keys (character codes as the console gives them; 08h/0Ah/0Bh/0Ch for the
// cursor keys, 0Dh Enter, 1Bh ESC). getch waits, keeping the machine live.
bool kbhit();
int getch();
// Reads a line with echo and backspace up to max_len bytes; Enter ends it,
// ESC empties it and ends. Returns the length; the buffer is terminated.
int getline(char* buf, int max_len);

// Save and restore of a cell rectangle (screen cells, inclusive), 4 bytes a
// cell.
int text_bytes(int left, int top, int right, int bottom);
void gettext(int left, int top, int right, int bottom, uint32_t* buf);
void puttext(int left, int top, int right, int bottom, const uint32_t* buf);

void reset();  // whole-screen window, attribute E0h, cursor 1,1 shown (tests)

}  // namespace stepstaff::platform::con
