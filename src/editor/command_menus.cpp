#include "editor/command_menus.h"

#include "editor/key_tables.h"
#include "platform/console.h"
#include "score/navigation.h"
#include "screen/color.h"
#include "song/track.h"

namespace stepstaff {

namespace con = platform::con;

const std::array<menue, kMenuLines> Graph_menue = menu_lines(Grph_keys);
const std::array<menue, kMenuLines> Ctrl_menue = menu_lines(Ctrl_keys);

namespace {

void open_menue(TWINDOW* twd, const std::array<menue, kMenuLines>& lines) {
  twd->back_color = C_window_back;
  twd->select_color = C_window_on;
  const int attr = con::getattr();
  con::textattr(0);
  tw_open(twd, 3);
  con::textattr(T_dialog);
  for (int i = 0; i < kMenuLines; ++i) {
    if (lines[i].name[0] == 0) continue;
    con::gotoxy(2, i + 1);
    con::cputs(lines[i].name);
  }
  con::textattr(attr);
  con::window(1, 1, 80, 25);
  set_channel(Ch);
}

}  // namespace

void open_graph_menue(TWINDOW* twd) { open_menue(twd, Graph_menue); }
void open_ctrl_menue(TWINDOW* twd) { open_menue(twd, Ctrl_menue); }

void clear_dialog(TWINDOW* twd) {
  tw_close(twd);
  set_channel(Ch);
}

}  // namespace stepstaff
