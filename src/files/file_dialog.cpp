#include "files/file_dialog.h"

#include <cstring>

#include "files/song_save.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/color.h"

namespace stepstaff {

namespace con = platform::con;

void open_name_window(TWINDOW* twd, int attr, const char* text) {
  *twd = kNameWindow;
  twd->back_color = C_empty;
  tw_open(twd, 3);
  con::textattr(attr);
  con::gotoxy(2, 1);
  con::cputs(text);
}

bool ask_file_name(const char* prompt, int prompt_attr, char* out) {
  TWINDOW twd;
  open_name_window(&twd, prompt_attr, prompt);
  con::gotoxy(2, 2);
  bool shown = con::cursor_shown();
  con::cursor_visible(true);
  // Room for ".mid" and the terminator: longer input is not taken.
  char line[kFileNameSize];
  int n = con::getline(line, kFileNameSize - 5);
  con::cursor_visible(shown);
  tw_close(&twd);
  if (n <= 0) return false;
  std::memcpy(out, line, static_cast<size_t>(n));
  std::memcpy(out + n, ".mid", 5);
  return true;
}

void dialog_message(const char* text) {
  TWINDOW twd;
  open_name_window(&twd, T_dialog, text);
  platform::keyboard().flush();
  con::getch();
  tw_close(&twd);
}

}  // namespace stepstaff
