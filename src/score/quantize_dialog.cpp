// The quantize dialog: the grid on line 1 (cursor left halves it, right
// doubles it), "start" on line 2.
#include "midi/quantize.h"
#include "platform/console.h"
#include "score/navigation.h"
#include "screen/color.h"
#include "screen/select_list.h"
#include "song/edit_history.h"
#include "song/track.h"

namespace stepstaff {

namespace {

namespace con = platform::con;
namespace lk = list_key;

constexpr int kStepLine = 1, kStartLine = 2;

void show_grid(int grid) {
  con::textattr(T_dialog);
  con::gotoxy(2, kStepLine + 1);
  con::cprintf("step = %3d", grid);
}

}  // namespace

void qontazise() {
  history_name("quantize");
  static const char* const kLines[] = {"", "start"};
  int grid = kFirstGrid;
  ListDialog d;
  d.frame = TWINDOW(27, 6, 12, 4);
  d.back_color = C_window_off, d.select_color = C_window_on;
  d.title = "quantize";
  d.labels = kLines, d.count = 2;
  d.label_attr = T_dialog;
  d.start_line = 0;
  d.top_line = 1;
  d.draw = [&](int) {
    show_grid(grid);
    con::gotoxy(2, kStartLine + 1);
    con::cputs(kLines[1]);
  };
  d.on_key = [&](int key, const ListState& s) {
    if (key == lk::kLeft || key == lk::kRight) {
      if (key == lk::kLeft && grid > kQuantizeGrids[0]) grid /= 2;
      if (key == lk::kRight && grid < kQuantizeGrids[std::size(kQuantizeGrids) - 1]) grid *= 2;
      show_grid(grid);
      return ListStep::kStay;
    }
    if (key == lk::kEnter) return s.line == kStartLine ? ListStep::kChoose : ListStep::kCancel;
    return ListStep::kPass;
  };
  d.on_press = [](int button, const ListState& s) {
    if (s.line == kStepLine) return button == -1 ? lk::kLeft : lk::kRight;
    return s.line == kStartLine ? lk::kEnter : lk::kEsc;
  };
  if (run_list(d) < 0) return;
  quantize_track(Ch, grid);
  goto_home();
}

}  // namespace stepstaff
