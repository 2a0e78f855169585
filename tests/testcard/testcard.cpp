// A test card: every graphics operation and the text plane on one screen,
// shown until ESC or GRPH+Q. STEPSTAFF_SCRIPT runs it on the simulated
// machine, where the script can capture the screen.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "screen/gdriver.h"
#include "testcard_layout.h"

namespace {

using namespace stepstaff;
using namespace stepstaff::testcard;
namespace pf = stepstaff::platform;
namespace con = stepstaff::platform::con;

void draw_swatches() {
  for (int n = 0; n < 16; ++n) {
    GFILLCOLOR(n);
    GBAR(n * kSwatchWidth, 0, n * kSwatchWidth + kSwatchWidth - 1, kSwatchHeight - 1);
  }
}

void draw_lines() {
  GLINECOLOR(kBorderColor);
  GMOVE(0, kBorderTop);
  GLINEREL(639, 0);
  GLINEREL(0, 399 - kBorderTop);
  GLINEREL(-639, 0);
  GLINEREL(0, kBorderTop - 399);
  GLINECOLOR(kDiagonalColor);
  GLINE(kLineLeft, kLineTop, kLineRight, kLineBottom);
  GLINE(kLineLeft, kLineBottom, kLineRight, kLineTop);
  GLINECOLOR(kHorizontalColor);
  GLINE(kLineLeft, kHorizontalY, kLineRight, kHorizontalY);
  GLINECOLOR(kVerticalColor);
  GLINE(kVerticalX, kLineTop, kVerticalX, kLineBottom);
}

void draw_bars() {
  GFILLCOLOR(kBar1Color);
  GBAR(kBar1[0], kBar1[1], kBar1[2], kBar1[3]);
  GFILLCOLOR(kBar2Color);
  GBAR(kBar2[0], kBar2[1], kBar2[2], kBar2[3]);
}

void draw_xor_puts() {
  for (int y = kChecker[1]; y <= kChecker[3]; ++y)
    for (int x = kChecker[0]; x <= kChecker[2]; ++x)
      GPSET(x, y, checker_color(x - kChecker[0], y - kChecker[1]));
  int w = kChecker[2] - kChecker[0], h = kChecker[3] - kChecker[1];
  static uint8_t image[2 + 4 + 64 / 8 * 64 * 4];
  unsigned capacity = sizeof image - 2;
  image[0] = uint8_t(capacity), image[1] = uint8_t(capacity >> 8);
  GGETIMAGE(kChecker[0], kChecker[1], kChecker[0] + w, kChecker[1] + h, image);
  GPUTIMAGE(kXorTwiceX, kXorTwiceY, image, kPutXor);
  GPUTIMAGE(kXorTwiceX, kXorTwiceY, image, kPutXor);
  GFILLCOLOR(kXorOnceColor);
  GBAR(kXorOnce[0], kXorOnce[1], kXorOnce[2], kXorOnce[3]);
  GPUTIMAGE(kXorOnce[0], kXorOnce[1], image, kPutXor);
}

void draw_text() {
  con::window(1, 1, 80, 25);
  con::textattr(0xE0);
  con::clrscr();
  con::gotoxy(3, kTitleRow);
  con::cputs("stepstaff test card    ESC or GRPH+Q quits");
  con::gotoxy(3, kColorsRow);
  for (int c = 0; c < 8; ++c) {
    con::textattr(c * 32 + (c == 0 ? pf::text_attr::kReverse : 0));
    con::cprintf("colour %d ", c);
  }
  con::textattr(0xE0 | pf::text_attr::kReverse);
  con::gotoxy(kReverseCol, kReverseRow);
  con::cputs(" ");
  con::textattr(0xE0);
  con::cputs(" reverse");
  con::gotoxy(kWideCol, kWideRow);
  con::cputs("口 full width");
  con::gotoxy(kMessageCol, kMessageRow1);
  con::cputs(kMessage1);
  con::gotoxy(kMessageCol, kMessageRow2);
  con::cputs(kMessage2);
}

void draw_card() {
  GINIT(nullptr);
  GMODE();
  GBACKCOLOR(0);
  GCLEAR();
  draw_swatches();
  draw_lines();
  draw_bars();
  draw_xor_puts();
  con::cursor_visible(false);
  draw_text();
}

bool quit_key() {
  auto& kb = pf::keyboard();
  bool grph = kb.shift_state() & pf::shift_bits::kGrph;
  if (kb.peek_scan() == 0x10 && grph) return true;  // GRPH+Q, while held
  while (kb.has_key()) {
    pf::KeyData k = kb.read();
    if (k.code == 0x1B || (k.scan == 0x10 && grph)) return true;
  }
  return false;
}

}  // namespace

int main() {
  std::string error;
  const char* script = std::getenv("STEPSTAFF_SCRIPT");
  std::unique_ptr<pf::Machine> m =
      (script && *script) ? pf::make_sim_machine(script, &error) : pf::make_real_machine(&error);
  if (!m) {
    std::fprintf(stderr, "stepstaff-testcard: %s\n", error.c_str());
    return 2;
  }
  pf::install_machine(std::move(m));
  draw_card();
  while (!quit_key()) pf::machine().wait_input(130);
  pf::machine().exit_program(0);
}
