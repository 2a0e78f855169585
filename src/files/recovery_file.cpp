#include "files/recovery_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "files/song_file.h"
#include "files/song_save.h"
#include "files/unsaved_song.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "song/song_snapshot.h"
#include "song/track.h"

namespace stepstaff {

namespace {

std::string Dir = ".";
SongSnapshot Seen;       // the song as the last look found it
bool Pending = false;
uint64_t Due_us = 0;
bool Owned = false;       // written or read by this run
bool Written_here = false;

uint64_t now_us() { return platform::machine().now_us(); }

// The song part of a snapshot, into the room s already has: a look after
// each change copies the song, so it does not allocate it anew.
void keep_song(SongSnapshot& s) {
  for (int t = 0; t < 16; ++t) {
    const uint8_t* top = get_topcurd(t);
    s.track[t].assign(top, top + Data_width[t]);
  }
  s.setup = Setup_records;
  s.settings = Song_settings;
}

}  // namespace

void reset_recovery() {
  Dir = platform::current_dir();
  Seen = SongSnapshot{};
  Pending = false;
  Owned = Written_here = false;
}

std::string recovery_path() { return Dir + "/" + kRecoveryName; }

void recovery_look() {
  if (!CURD_TOP || song_matches(Seen)) return;
  keep_song(Seen);
  if (song_changed()) {
    Pending = true;
    Due_us = now_us() + kRecoveryDelayUs;
    return;
  }
  // Changed back to the song on disk: nothing is left to recover.
  Pending = false;
  if (Written_here) drop_recovery_file();
}

int recovery_wait_ms() {
  if (!Pending) return -1;
  uint64_t now = now_us();
  return now >= Due_us ? 0 : static_cast<int>((Due_us - now + 999) / 1000);
}

uint64_t recovery_due_us() { return Pending ? Due_us : UINT64_MAX; }

void recovery_write_if_due() {
  if (recovery_wait_ms() != 0) return;
  Pending = false;
  write_recovery_now();
}

bool write_recovery_now() {
  if (!song_changed()) return false;
  std::string err;
  // Written as a save writes it (tempo and set-up records included), so it
  // loads as the song was. A folder that takes no file gets none, silently:
  // the song itself is untouched and the user's own save reports the folder.
  if (!write_song_file(recovery_path(), song_file_image(), err)) return false;
  Owned = Written_here = true;
  return true;
}

void drop_recovery_file() {
  Pending = false;
  if (!Owned) return;
  ::unlink(recovery_path().c_str());
  Owned = Written_here = false;
}

bool recovery_offer(std::string& label) {
  struct stat st {};
  if (Written_here || ::stat(recovery_path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  time_t now = std::time(nullptr);
  std::tm file{}, today{};
  localtime_r(&st.st_mtime, &file);
  localtime_r(&now, &today);
  bool same_day = file.tm_year == today.tm_year && file.tm_yday == today.tm_yday;
  char text[32];
  std::strftime(text, sizeof text, same_day ? "recover %H:%M" : "recover %m-%d", &file);
  label = text;
  return true;
}

void recovery_taken() { Owned = true; }

}  // namespace stepstaff
