#include "files/unsaved_prompt.h"

#include "files/song_save.h"
#include "files/unsaved_song.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/color.h"
#include "screen/window.h"

namespace stepstaff {

namespace con = platform::con;

namespace {

enum class Answer { kSave, kGoOn, kCancel };

Answer ask(SongLeaving why) {
  const bool quit = why == SongLeaving::kQuit;
  const char* text = quit ? "not saved: save (y) quit (q) cancel (ESC)"
                          : "not saved: save (y) load (l) cancel (ESC)";
  const int go_on = quit ? 'q' : 'l';
  // Where the save command's own questions stand, one row high.
  TWINDOW twd(21, 6, 43, 1);
  twd.back_color = C_empty;
  tw_open(&twd, 3);
  con::textattr(T_dialog);
  con::gotoxy(2, 1);
  con::cputs(text);
  platform::keyboard().flush();
  Answer a;
  for (;;) {
    int key = con::getch();
    if (key >= 'A' && key <= 'Z') key += 'a' - 'A';
    if (key == 'y') { a = Answer::kSave; break; }
    if (key == go_on) { a = Answer::kGoOn; break; }
    if (key == 0x1B) { a = Answer::kCancel; break; }
  }
  tw_close(&twd);
  return a;
}

}  // namespace

bool may_leave_song(SongLeaving why) {
  if (!song_changed()) return true;
  switch (ask(why)) {
    case Answer::kGoOn: return true;
    case Answer::kCancel: return false;
    case Answer::kSave: break;
  }
  stm2std();
  return !song_changed();
}

}  // namespace stepstaff
