#include "editor/startup.h"

#include <cstdlib>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace stepstaff {

namespace con = platform::con;

// Until the editor is in place: a blank screen that GRPH+Q leaves.
int main(int, char**) {
  con::clrscr();
  con::cputs("stepstaff");
  for (;;) {
    platform::machine().wait_input(130);
    auto& kb = platform::keyboard();
    int scan = kb.peek_scan();
    if (scan == 0x10 && (kb.shift_state() & platform::shift_bits::kGrph)) endp();
    kb.reset();
  }
}

void endp() {
  platform::machine().exit_program(0);
  std::abort();  // exit_program never returns
}

void set_config() {}

}  // namespace stepstaff
