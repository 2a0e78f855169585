#include "files/file_dialog.h"

#include <cstring>

#include "files/song_save.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/color.h"

namespace stepstaff {

namespace con = platform::con;

bool ask_file_name(const char* prompt, int prompt_attr, char* out) {
  TWINDOW twd = kNameWindow;
  twd.back_color = C_empty;
  tw_open(&twd, 3);
  con::textattr(prompt_attr);
  con::gotoxy(2, 1);
  con::cputs(prompt);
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
  TWINDOW twd = kNameWindow;
  twd.back_color = C_empty;
  tw_open(&twd, 3);
  con::textattr(T_dialog);
  con::gotoxy(2, 1);
  con::cputs(text);
  platform::keyboard().flush();
  con::getch();
  tw_close(&twd);
}

}  // namespace stepstaff
