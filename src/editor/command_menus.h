// The GRPH and CTRL command menus shown while their shift key is held: the
// lines come from the key tables that dispatch the letters, so a menu always
// lists exactly the commands its keys run.
#pragma once
#include <array>

#include "score/menu_line.h"
#include "screen/window.h"

namespace stepstaff {

extern const std::array<menue, kMenuLines> Graph_menue;
extern const std::array<menue, kMenuLines> Ctrl_menue;

// Where the keyboard's menus stand (the window templates).
constexpr TWINDOW kMenuWindow{20, 7, 27, 17};

// Open twd over the score and print the menu's seventeen lines; the text
// window is then the whole screen again and the viewport the current
// track's system, so the editor goes on drawing while the menu is up.
void open_graph_menue(TWINDOW* twd);
void open_ctrl_menue(TWINDOW* twd);
// Closes twd (nothing when it is closed) and sets the viewport to the
// current track's system.
void clear_dialog(TWINDOW* twd);

}  // namespace stepstaff
