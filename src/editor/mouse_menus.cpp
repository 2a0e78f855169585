// The two command menus side by side for a right click away from notes: the
// highlight follows the pointer from one window to the other, and a click
// gives the line's command.
#include "editor/mouse_menus.h"

#include "editor/command_menus.h"
#include "mouse/mouse_entry.h"
#include "screen/mouse_driver.h"
#include "screen/window.h"

namespace stepstaff {

uint16_t c_menue() {
  TWINDOW graph{18, 7, 27, 17}, ctrl{45, 7, 27, 17};
  {
    CursorHidden hidden;
    open_graph_menue(&graph);
    open_ctrl_menue(&ctrl);
  }
  const WINDOW& g = graph.wd;
  const WINDOW& c = ctrl.wd;
  confine_to(c, g.x_base, c.x_base + c.x_width, g.x_base, g.y_base);
  TWINDOW* in = &graph;
  int b = 0;
  for (;;) {
    int l = next_move(c.y_base);
    if (l == -3) {
      b = 0;
      break;
    }
    if (l == -1) break;
    if (l < 0) continue;
    TWINDOW* now = MOUSE_POSX() < c.x_base ? &graph : &ctrl;
    if (now != in) {
      tw_select(in, 0);
      in = now;
      b = 0;
    }
    b = l >= 1 && l <= 16 ? l : 0;
    tw_select(in, b);
  }
  uint16_t code = 0;
  if (b > 0) {
    const menue& line = in == &graph ? Graph_menue[b] : Ctrl_menue[b];
    if (line.key != 0 && line.name[0] != 0)
      code = static_cast<uint16_t>(line.key + (in == &graph ? 0x800 : 0x1000));
  }
  lift_confinement();
  CursorHidden hidden;
  clear_dialog(&ctrl);
  clear_dialog(&graph);
  return code;
}

}  // namespace stepstaff
