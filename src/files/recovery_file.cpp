#include "files/recovery_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <vector>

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

// The song's file name rides in a chunk of the program's own after the 16
// track chunks: readers skip a chunk of a kind they do not know, and the
// program's reader stops at the 16th track.
constexpr char kNameChunk[4] = {'S', 's', 'F', 'n'};

void add_name_chunk(std::vector<uint8_t>& image) {
  const size_t n = std::strlen(File_name);
  image.insert(image.end(), kNameChunk, kNameChunk + 4);
  for (int shift = 24; shift >= 0; shift -= 8) image.push_back(static_cast<uint8_t>(n >> shift));
  image.insert(image.end(), File_name, File_name + n);
}

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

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
  std::vector<uint8_t> image = song_file_image();
  add_name_chunk(image);
  if (!write_song_file(recovery_path(), image, err)) return false;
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

void recovered_file_name(char name[kFileNameSize]) {
  name[0] = 0;
  std::vector<uint8_t> data;
  std::string err;
  if (!read_song_file(recovery_path(), data, err)) return;
  for (size_t at = 14; at + 8 <= data.size();) {
    const uint32_t len = be32(data.data() + at + 4);
    if (len > data.size() - at - 8) return;
    if (std::memcmp(data.data() + at, kNameChunk, 4) == 0) {
      if (len >= static_cast<uint32_t>(kFileNameSize) || std::memchr(data.data() + at + 8, 0, len)) return;
      std::memcpy(name, data.data() + at + 8, len);
      name[len] = 0;
      return;
    }
    at += 8 + len;
  }
}

}  // namespace stepstaff
