#include "editor/quit_paths.h"

#include "editor/main_loop.h"
#include "editor/startup.h"
#include "files/recovery_file.h"
#include "files/unsaved_prompt.h"
#include "files/unsaved_song.h"
#include "platform/machine.h"

namespace stepstaff {

namespace {

bool Close_asked = false;

[[noreturn]] void clean_quit() {
  drop_recovery_file();
  endp();
}

}  // namespace

void quit_command() {
  if (may_leave_song(SongLeaving::kQuit)) clean_quit();
}

void window_close() {
  if (!song_changed()) clean_quit();
  // The close may come inside a dialog's wait: the question waits for the
  // loop, where a window can open over the page.
  Close_asked = true;
  platform::wake_machine();
}

void close_if_asked() {
  if (!Close_asked) return;
  Close_asked = false;
  close_menus();
  quit_command();
}

void quit_on_signal() {
  write_recovery_now();
  endp();
}

void reset_quit_paths() { Close_asked = false; }

}  // namespace stepstaff
