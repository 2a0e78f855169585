// A modal selection list in a text window, the one every list dialog runs
// on: a highlight bar over lines 1..n, cursor up and down within bounds (a
// list longer than its window scrolls), Enter and ESC, and the mouse
// (moving over a line highlights it, a button press stands for a key). The
// pointer is shown and held inside the window while it is open; on leaving
// it is free again (and still shown, for the editor) and the mouse queue is
// empty.
//
// A dialog is a table and a few callbacks:
//
//   const char* const lines[] = {"program change", "transfer channel"};
//   ListDialog d;
//   d.frame = TWINDOW(25, 3, 18, 6);
//   d.back_color = C_window_off, d.select_color = C_window_on;
//   d.title = " sub command ";
//   d.labels = lines, d.count = 2;
//   int k = run_list(d);   // the chosen entry (0-based), or -1
//
// draw replaces the labels for lists that show something else; on_key takes
// the dialog's own keys (left, right, space on a line) before the list's;
// on_press says which key a mouse button stands for.
#pragma once
#include <functional>

#include "screen/window.h"

namespace stepstaff {

// Dialog key codes as the console gives them.
namespace list_key {
constexpr int kLeft = 0x08, kDown = 0x0A, kUp = 0x0B, kRight = 0x0C, kEnter = 0x0D, kEsc = 0x1B;
}

// Where the list stands: base is the entry on line 1, line the highlighted
// window line (0 for none).
struct ListState {
  int base = 0;
  int line = 0;
  int entry() const { return line > 0 ? base + line - 1 : -1; }
};

// What a key does.
enum class ListStep {
  kPass,    // not the dialog's key: the list handles it
  kStay,    // handled; the list stays open
  kChoose,  // close with the highlighted entry (-1 when none)
  kCancel,  // close with -1
};

struct ListDialog {
  TWINDOW frame;  // position and size; the rest is filled on opening
  int back_color = 0, select_color = 0;
  int save_mode = 1;  // as tw_open takes it

  const char* title = nullptr;           // column 2 of the title row, text colour 0
  const char* const* labels = nullptr;   // entry i at column 2 of line i + 1
  int label_attr = 0;                    // the labels' text colour
  int count = 0;                         // entries
  int shown = 0;                         // lines showing entries; 0: all of them

  int start_line = 0;  // highlighted on opening, 0 for none
  int top_line = 1;    // cursor up stops here; 0 lets it take the highlight off
  // Hovering over the title row scrolls back (while scrolled) and over the
  // line below the last one acts as cursor down, instead of the title row
  // taking the highlight off.
  bool edge_hover = false;
  // Pixel rows at the window's bottom the pointer is kept out of.
  int pointer_margin = 17;

  // Shows the entries from base on (line 1 is entry base); replaces labels.
  std::function<void(int base)> draw;
  // Sees every key first.
  std::function<ListStep(int key, const ListState&)> on_key;
  // The key a press stands for (-1 left, -2 right button); without it a
  // press is Enter on a highlighted line and ESC with none.
  std::function<int(int button, const ListState&)> on_press;
};

// Runs the list until it closes; the chosen entry, or -1 when cancelled.
int run_list(const ListDialog& d);

}  // namespace stepstaff
