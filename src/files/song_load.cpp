#include "files/song_load.h"

#include <cstdio>

#include "files/smf_reader.h"
#include "files/song_file.h"
#include "platform/console.h"
#include "song/track.h"

namespace stepstaff {

namespace con = platform::con;

void show_file_message(const char* text) {
  con::cputs(text);
  con::getch();
}

void (*File_message)(const char* text) = show_file_message;

namespace {

void message(const char* fmt, const char* a, const char* b = "") {
  char buf[600];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  if (File_message) File_message(buf);
}

// Enter cuts the track being read; other keys are dropped.
bool enter_pressed() {
  bool enter = false;
  while (con::kbhit())
    if (con::getch() == 13) enter = true;
  return enter;
}

}  // namespace

// Drawn by the load window while tracks are read; null draws nothing.
void (*Load_progress)(int track) = nullptr;

int get_file(const char* file_name) {
  Bytes data;
  std::string err;
  if (!read_song_file(file_name, data, err)) {
    message("%s can't find\n", file_name);
    return -1;
  }
  LoadedSong song = current_settings();
  if (!std2song(data.data(), data.size(), Buffer_size - 17, song, err, enter_pressed,
                Load_progress)) {
    if (err == "can't find MThd") message("can't find MThd\n", "");
    else message("%s can't load: %s\n", file_name, err.c_str());
    return -1;
  }
  commit_song(song);
  if (song.shortened > 0) {
    char n[16];
    std::snprintf(n, sizeof n, "%d", song.shortened);
    message("%s notes cut to gate 16383\n", n);
  }
  return 0;
}

}  // namespace stepstaff
