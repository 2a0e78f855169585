#include "screen/notice.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "screen/cell_text.h"
#include "screen/color.h"
#include "screen/mouse_driver.h"
#include "screen/window.h"

namespace stepstaff {

namespace {

namespace con = platform::con;

constexpr int kNoticeColumn = 21, kNoticeRow = 6, kNoticeWidth = 32;
// Text starts at column 2 and the frame covers the last column.
constexpr int kMaxWidth = platform::kTextColumns - 1;

void wait_for_answer(const TWINDOW& twd) {
  platform::keyboard().flush();
  for (;;) {
    const uint64_t seen = platform::input_serial();
    if (con::kbhit()) {
      con::getch();
      return;
    }
    if (Mousef == 1) {
      int m = mouse_select(twd.wd.y_base);
      if (m == -1 || m == -2) return;
    }
    platform::machine().wait_idle(50, seen);
  }
}

}  // namespace

void show_notice(const char* line1, const char* line2) {
  const char* lines[] = {line1, line2 ? line2 : ""};
  int cells = std::max(text_cells(lines[0]), text_cells(lines[1]));
  int width = std::clamp(cells + 2, kNoticeWidth, kMaxWidth);
  TWINDOW twd(std::min(kNoticeColumn, platform::kTextColumns - width), kNoticeRow, width, line2 ? 3 : 2);
  twd.back_color = C_window_back;
  int attr = con::getattr();
  tw_open(&twd, 3);
  con::textattr(T_dialog);
  for (int i = 0; i < 2; ++i) {
    con::gotoxy(2, i + 1);
    con::cputs(fit_cells(lines[i], width - 2, '~').c_str());
  }
  wait_for_answer(twd);
  tw_close(&twd);
  con::textattr(attr);
}

}  // namespace stepstaff
